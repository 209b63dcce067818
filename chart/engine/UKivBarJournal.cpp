#include "UKivBarJournal.h"

#include <algorithm>
#include <span>

#include "UKivScriptPlot.h"

void TBarJournal::Start(int Bar)
{
    Clear();
    FBar = Bar;
}

void TBarJournal::Stop()
{
    Clear();
    FBar = -1;
}

void TBarJournal::Clear()
{
    // A rewind left unfinished still tells its series what changed.
    if (!FShown.empty()) Finish();
    ForgetRecords();
}

void TBarJournal::ForgetRecords()
{
    FPoints.clear();
    FBoxes.clear();
    FPaneMarks.clear();
    FOwnMarks.clear();
    FBases.clear();
}

// ---- recording ---------------------------------------------------------------------

void TBarJournal::PointChanging(TPlotItem& Plot, int i)
{
    if (FBar < 0) return;
    FPoints.push_back({&Plot, i, false, Plot.ChartSeries()->pointState(i)});
}

void TBarJournal::PointAdded(TPlotItem& Plot, int i)
{
    if (FBar < 0) return;
    FPoints.push_back({&Plot, i, true, {}});
}

void TBarJournal::BoxChanging(TPlotItem& Plot)
{
    if (FBar < 0) return;
    const kit::Series* s = Plot.ChartSeries();
    if (s->count() == 2)
        FBoxes.push_back({&Plot, true, s->x(0), s->y(0), s->x(1), s->y(1)});
    else
        FBoxes.push_back({&Plot, false, 0, 0, 0, 0});
}

void TBarJournal::PaneMarksChanging(const TSignalSeries& Marks, TChartFunction* Func, int Bar)
{
    if (FBar < 0) return;
    for (const TPaneEntry& e : FPaneMarks)
        if (e.Bar == Bar) return;
    FPaneMarks.push_back({Bar, Marks.FuncMarks(Func, Bar)});
}

void TBarJournal::OwnMarksChanging(TPlotItem& Plot, int Bar)
{
    if (FBar < 0) return;
    for (const TOwnEntry& e : FOwnMarks)
        if (e.Plot == &Plot && e.Bar == Bar) return;
    const auto* marks = dynamic_cast<const TSellBuySeries*>(Plot.ChartSeries());
    if (marks) FOwnMarks.push_back({&Plot, Bar, marks->Marks(Bar)});
}

void TBarJournal::BaseChanging(TBaseItem& Line)
{
    if (FBar < 0) return;
    for (const TBaseEntry& e : FBases)
        if (e.Line == &Line) return;
    FBases.push_back({&Line, Line.Look()});
}

// ---- running the bar again -----------------------------------------------------------

void TBarJournal::Rewind(TSignalSeries* PaneMarks, TChartFunction* Func)
{
    if (FBar < 0) return;
    if (!FShown.empty()) Finish();
    // What the chart shows of each series from the first point recorded on:
    // every later point may have moved, been added or changed.
    for (const TPointEntry& e : FPoints) {
        auto shown = std::find_if(FShown.begin(), FShown.end(), [&](const TShown& s) { return s.Plot == e.Plot; });
        if (shown == FShown.end())
            FShown.push_back({e.Plot->ChartSeries(), e.Plot, e.Index, 0, 0});
        else
            shown->From = std::min(shown->From, e.Index);
    }
    for (TShown& s : FShown) {
        s.First = static_cast<int>(FShownPoints.size());
        for (int i = s.From; i < s.Series->count(); ++i) FShownPoints.push_back(s.Series->pointState(i));
        s.Count = static_cast<int>(FShownPoints.size()) - s.First;
        // The chart hears of the points once the bar has run again.
        s.Series->beginFill();
    }
    for (auto e = FPoints.rbegin(); e != FPoints.rend(); ++e) {
        kit::Series* s = e->Plot->ChartSeries();
        if (e->Added)
            s->deletePoint(e->Index);
        else
            s->setPointState(e->Index, e->Was);
    }
    for (auto e = FBoxes.rbegin(); e != FBoxes.rend(); ++e) {
        auto* box = static_cast<kit::ShapeSeries*>(e->Plot->ChartSeries());
        if (e->Had)
            box->setPoints(e->X0, e->Y0, e->X1, e->Y1);
        else
            box->clear();
    }
    for (const TOwnEntry& e : FOwnMarks)
        if (auto* marks = dynamic_cast<TSellBuySeries*>(e.Plot->ChartSeries())) marks->SetMarks(e.Bar, e.Marks);
    if (PaneMarks)
        for (const TPaneEntry& e : FPaneMarks) PaneMarks->SetFuncMarks(Func, e.Bar, e.Marks);
    for (auto e = FBases.rbegin(); e != FBases.rend(); ++e) e->Line->SetLook(e->Was);
    // The execution that follows is recorded afresh, from this state.
    ForgetRecords();
}

void TBarJournal::Finish()
{
    for (const TShown& s : FShown) {
        // A point before the compared ones changed too: the whole series is
        // told (the rare case of a bar that rewrites an older point).
        const bool older = std::any_of(FPoints.begin(), FPoints.end(),
                                       [&](const TPointEntry& e) { return e.Plot == s.Plot && e.Index < s.From; });
        if (older)
            s.Series->endFill();
        else
            s.Series->endFill(s.From, std::span(FShownPoints).subspan(static_cast<std::size_t>(s.First),
                                                                        static_cast<std::size_t>(s.Count)));
    }
    FShown.clear();
    FShownPoints.clear();
}
