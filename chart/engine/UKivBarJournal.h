#pragma once
// What the executions of a function's last bar changed in its output, so
// that the bar can run again from what it held before its first execution.
//
// A real-time tick executes the last bar again with new prices. Whatever an
// earlier execution of the bar wrote and the new one does not write again
// must be gone, as it is in a full recalculation over the same prices: a
// point or candle of the bar (with the points that filled a gap up to it),
// a colour, a mark on the price pane or on the function's own mark plot, a
// base line's value or look. The journal records each of these changes as
// it is made (only while the last bar executes), Rewind puts them all back
// before the bar runs again, and Finish then tells the chart only of the
// points that came out different from what it showed, so that a tick that
// moves a value redraws that value's columns and not the whole chart.
//
// Each kind of output changes in one place, which tells the journal: a
// plot's points (values, colours, candles) in TPlotItem::ChangePoint and
// AddPoint, its box in TPlotItem::SetBox, its own marks in TPlotItem::Mark,
// the marks on the price pane in TKivScriptObject::PaneMark, a base line in
// TKivScriptObject::ChangeBase. A new output operation writes through these.
#include <vector>

#include "KitSeries.h"
#include "UKivScriptBase.h"
#include "UKivSellBuySeries.h"
#include "UKivSignalSeries.h"

class TChartFunction;
class TPlotItem;

class TBarJournal {
public:
    // The bar whose executions are recorded; -1 when none is.
    int Bar() const { return FBar; }
    bool Recording() const { return FBar >= 0; }
    // A new bar is recorded from now on; what was recorded before stands.
    void Start(int Bar);
    // Nothing is recorded (a full run or the output's reset).
    void Stop();

    // ---- recording (nothing happens unless Recording) ----------------------------
    // Point i of the plot's series is about to change (value, colour, X).
    void PointChanging(TPlotItem& Plot, int i);
    // Point i was added to the plot's series.
    void PointAdded(TPlotItem& Plot, int i);
    // The plot's box (a shape series) is about to be set.
    void BoxChanging(TPlotItem& Plot);
    // Func's marks on bar Bar of the price pane's mark series are about to change.
    void PaneMarksChanging(const TSignalSeries& Marks, TChartFunction* Func, int Bar);
    // The marks of bar Bar of the plot's own mark series are about to change.
    void OwnMarksChanging(TPlotItem& Plot, int Bar);
    // The base line is about to change.
    void BaseChanging(TBaseItem& Line);

    // ---- running the bar again --------------------------------------------------
    // Puts back everything recorded, so that the output holds what it held
    // before the bar's first execution (PaneMarks: the price pane's mark
    // series as it is now, nullptr when the pane has none). The plots'
    // series take it without telling the chart until Finish.
    void Rewind(TSignalSeries* PaneMarks, TChartFunction* Func);
    // After the bar ran again: each plot whose series Rewind changed tells
    // the chart of the points that differ from what it showed before.
    void Finish();

private:
    // The entries point at the output's plots and base lines, TShown at a
    // plot's series, and points are named by their index. That holds only
    // while nothing but the bar's executions changes them: the output frees
    // no plot or base line while it lives, and the two things that remake or
    // empty a plot's series, the output's Reset (a changed style makes the
    // series anew) and its Clear, stop the journal first (Stop, which also
    // ends a pending rewind while its series still stand). Anything else
    // that comes to free, remake or empty a plot, a series or a base line
    // must stop the journal first as well.
    struct TPointEntry {
        TPlotItem* Plot;
        int Index;
        bool Added;
        kit::Series::PointState Was;
    };
    struct TBoxEntry {
        TPlotItem* Plot;
        bool Had;
        double X0, Y0, X1, Y1;
    };
    struct TPaneEntry {
        int Bar;
        std::vector<TSignalInfo> Marks;
    };
    struct TOwnEntry {
        TPlotItem* Plot;
        int Bar;
        std::vector<TSellBuyInfo> Marks;
    };
    struct TBaseEntry {
        TBaseItem* Line;
        TBaseItem::TLook Was;
    };
    // A series that Rewind changed, with what the chart showed of it from
    // point From on (FShownPoints[First, First + Count)).
    struct TShown {
        kit::Series* Series;
        TPlotItem* Plot;
        int From, First, Count;
    };

    void Clear();
    // Forgets what was recorded, leaving a pending rewind's view alone.
    void ForgetRecords();

    int FBar = -1;
    std::vector<TPointEntry> FPoints;
    std::vector<TBoxEntry> FBoxes;
    std::vector<TPaneEntry> FPaneMarks;
    std::vector<TOwnEntry> FOwnMarks;
    std::vector<TBaseEntry> FBases;
    std::vector<TShown> FShown;
    std::vector<kit::Series::PointState> FShownPoints;
};
