#pragma once
// An output for function benchmarks: keeps the last value a LINE plot wrote
// per bar, nothing else, so that a benchmark measures the function and not a
// chart.
#include <string>
#include <vector>

#include "UKivChartFunction.h"
#include "UKivFuncOutput.h"
#include "UKivSetupItem.h"

namespace kivbench {

// Keeps the last value written per bar; nothing else.
class TBenchOutput : public TFunctionOutput {
public:
    std::vector<double> Values;
    int Index = -1;

    // The function's catalogue item, whose plots the handles name.
    TSetupChartItem* Item = nullptr;

    void SetQuoteValue(TQuoteValue*) override {}
    void Initialize(TChartFunction* Func) override { Item = Func ? Func->SetupItem() : nullptr; }
    bool Reset() override { return true; }
    void SetIndex(int i) override { Index = i; }
    void Clear() override { Values.clear(); }
    void ChangeVertAxis(TSetupChartItem*) override {}
    void FindYMinMax(int, int, int&, int&, double&, double&) override {}
    void Draw(int, int, int, int, QPoint&, QPoint&, QPoint&, QPoint&) override {}
    bool Buy(const std::string&, int, const std::string&) override { return false; }
    bool Sell(const std::string&, int, const std::string&) override { return false; }
    bool NotSellBuy(const std::string&, int) override { return false; }
    TPlotHandle FindPlot(std::string_view Name) override
    {
        for (int i = 0; Item != nullptr && i < Item->Plots.Count(); ++i)
            if (Item->Plots.Items(i)->Name == Name) return TPlotHandle(i);
        return {};
    }
    bool PlotBuy(TPlotHandle, double, int, const std::string&, int) override { return false; }
    bool PlotSell(TPlotHandle, double, int, const std::string&, int) override { return false; }
    bool PlotNotSellBuy(TPlotHandle, int) override { return false; }
    bool Plot(double Value, TPlotHandle Plot, int XValue) override
    {
        if (!Plot.Valid()) return false;
        const size_t x = static_cast<size_t>(XValue < 0 ? Index : XValue);
        if (Values.size() <= x) Values.resize(x + 1);
        Values[x] = Value;
        return true;
    }
    bool PlotEx(double, TPlotHandle, TColor) override { return false; }
    bool PlotEx(double, double, TPlotHandle, TColor) override { return false; }
    bool Plot(double, double, double, double, TPlotHandle, int) override { return false; }
    bool Plot(double, double, double, double, int, int, TPlotHandle) override { return false; }
    void SetBaseLine(const std::string&, double, TColor, int, int, bool) override {}
};

}  // namespace kivbench
