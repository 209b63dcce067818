#pragma once
// An output for function benchmarks: keeps the last value a LINE plot wrote
// per bar, nothing else, so that a benchmark measures the function and not a
// chart.
#include <string>
#include <vector>

#include "UKivFuncOutput.h"

namespace kivbench {

// Keeps the last value written per bar; nothing else.
class TBenchOutput : public TFunctionOutput {
public:
    std::vector<double> Values;
    int Index = -1;

    void SetQuoteValue(TQuoteValue*) override {}
    void Initialize(TChartFunction*) override {}
    bool Reset() override { return true; }
    void SetIndex(int i) override { Index = i; }
    void Clear() override { Values.clear(); }
    void ChangeVertAxis(TSetupChartItem*) override {}
    void FindYMinMax(int, int, int&, int&, double&, double&) override {}
    void Draw(int, int, int, int, QPoint&, QPoint&, QPoint&, QPoint&) override {}
    TPlotItem* Buy(const std::string&, int, const std::string&) override { return nullptr; }
    TPlotItem* Sell(const std::string&, int, const std::string&) override { return nullptr; }
    TPlotItem* NotSellBuy(const std::string&, int) override { return nullptr; }
    TPlotItem* PlotBuy(const std::string&, double, int, const std::string&, int) override { return nullptr; }
    TPlotItem* PlotSell(const std::string&, double, int, const std::string&, int) override { return nullptr; }
    TPlotItem* PlotNotSellBuy(const std::string&, int) override { return nullptr; }
    TPlotItem* Plot(double Value, const std::string&, int XValue) override
    {
        const size_t x = static_cast<size_t>(XValue < 0 ? Index : XValue);
        if (Values.size() <= x) Values.resize(x + 1);
        Values[x] = Value;
        return nullptr;
    }
    TPlotItem* PlotEx(double, const std::string&, TColor) override { return nullptr; }
    TPlotItem* PlotEx(double, double, const std::string&, TColor) override { return nullptr; }
    TPlotItem* Plot(double, double, double, double, const std::string&, int) override { return nullptr; }
    TPlotItem* Plot(double, double, double, double, int, int, const std::string&) override { return nullptr; }
    TPlotItem* Plot(const std::string&) override { return nullptr; }
    TBaseItem* SetBaseLine(const std::string&, double, TColor, int, int, bool) override { return nullptr; }
};

}  // namespace kivbench
