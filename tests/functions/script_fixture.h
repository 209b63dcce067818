#pragma once
// A chart with one parent series for output-object tests: the parent stands
// in for the pane entry (catalogue item, store, sibling functions of the
// pane) and the function's plots and base lines join its chart.
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "KitChart.h"
#include "KitSeriesKinds.h"
#include "UKivFuncInter.h"
#include "UKivScriptObject.h"
#include "UKivSetupItem.h"

namespace kivtest {

class TChartParent : public TFunctionParent {
public:
    TChartParent()
    {
        Widget.resize(800, 400);
        Widget.setTag(10);
        Axis = Widget.addCustomAxis(kit::Axis::Orientation::Vertical);
        Parent.setVertAxis(Axis);
    }

    kit::Chart Widget;
    kit::Axis* Axis = nullptr;
    kit::FastLineSeries Parent{&Widget};
    TSetupChartItem* Item = nullptr;
    TKivChartQuote* Store = nullptr;
    // The chart whose settings the function reads (legend font and gap).
    TKivChart* Settings = nullptr;
    std::map<std::string, TObjectFunction*, std::less<>> Pane;

    void ClearPoints() override { Parent.clear(); }
    void AddPoint(double X, double Y) override { Parent.addXY(X, Y); }
    int PointCount() const override { return Parent.count(); }
    TSubChartItem* SubItem() const override { return nullptr; }
    TSetupChartItem* SetupItem() const override { return Item; }
    TKivChartQuote* Quote() const override { return Store; }
    TKivChart* Chart() const override { return Settings; }
    void SetVertRange(double, double) override {}
    bool AxisRanges(double&, double&, double&) const override { return false; }
    void SignalSound(int, int) override {}
    kit::Series* ParentSeries() const override { return const_cast<kit::FastLineSeries*>(&Parent); }
    TObjectFunction* PaneFunction(std::string_view Strategy) const override
    {
        auto it = Pane.find(Strategy);
        return it == Pane.end() ? nullptr : it->second;
    }
};

// The output object of a function as text: every plot's points (x, value,
// colour; candles with their four prices and extra lists) and base lines.
inline std::string ScriptSnapshot(const TKivScriptObject& Script)
{
    std::ostringstream s;
    s.precision(17);
    const TPlotList& plots = Script.PlotList();
    for (int p = 0; p < plots.Count(); ++p) {
        const TPlotItem* plot = plots[p];
        s << "plot " << plot->ChartName() << " " << plot->SeriesName() << ":";
        const kit::Series* series = plot->ChartSeries();
        for (int i = 0; series && i < series->count(); ++i) {
            s << " " << series->x(i) << "=" << series->y(i) << "/" << series->pointColor(i);
            if (auto* c = dynamic_cast<const kit::CandleSeries*>(series))
                s << "[" << c->open(i) << "," << c->high(i) << "," << c->low(i) << "]";
            for (const char* list : {"Size", "Effect"})
                if (const kit::ValueList* v = series->valueList(list)) s << list << (*v)[i];
        }
        s << "\n";
    }
    const TBaseList& bases = Script.BaseList();
    for (int b = 0; b < bases.Count(); ++b) {
        const TBaseItem* base = bases.Items(b);
        s << "base " << base->BaseName() << " " << base->Value() << " " << base->Color() << " " << base->Width()
          << " " << base->Style() << " " << base->ValueVisible() << " " << base->Blink() << "\n";
    }
    return s.str();
}

}  // namespace kivtest
