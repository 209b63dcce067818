#pragma once
// The base of every concrete chart function (indicators, signal systems,
// price sub-lines). It owns the function's output object and connects it to
// the run (binding, initialising, resetting, moving it to the current bar,
// legends and the pane's range); it offers the output operations a class
// calls from its Execute, the parameters of its catalogue item by name, and
// the routine library of moving-average, wave, cross, twin and period
// routines that indicator and signal rules are built from.
//
// A class writes to the plots it registered, through handles it finds by
// name once per run, in its Reset (FindPlot); a name it did not register
// breaks the function contract: nothing is made for it, the run is refused
// in a debug build and traced in a release build (ContractBreaks).
//
// While the error flag is set for the bar being executed (a routine lacked
// history), every output operation except SetBaseLine writes nothing and
// answers false.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "UKivFuncObject.h"
#include "UKivFuncOutput.h"
#include "UKivFuncRoutines.h"

// A column argument of the routines: a column of the quote store or of the
// function (nullptr allowed).
class TColumnArg {
public:
    TColumnArg(const TValueList* List) : FList(List) {}
    TColumnArg(const TValueListPtr& List) : FList(List.get()) {}
    TColumnArg(std::nullptr_t) : FList(nullptr) {}
    const TValueList* List() const { return FList; }

private:
    const TValueList* FList;
};

// Traffic-light colours.
inline constexpr TColor clSignalRed = 0x0000FF;
inline constexpr TColor clSignalBlue = 0xFF0000;
inline constexpr TColor clSignalYellow = 0x00FFFF;

class TInterFunction : public TObjectFunction {
public:
    TInterFunction();
    ~TInterFunction() override;

    void SetQuoteValue(TQuoteValuePtr Value) override;
    void FindYMinMax(int aStartPos, int aEndPos, int& aMinPos, int& aMaxPos, double& aMinValue,
                     double& aMaxValue) override;
    void SetYMinMax(int aMinPos, int aMaxPos, double aMinValue, double aMaxValue) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;
    void DrawReverse(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                     QPoint& RightTop, QPoint& RightBottom) override;
    void ChangeVertAxis() override;
    // Binds the output object and initialises it, then the class's Reset.
    void Initialize() override;
    // The bookkeeping, then the output object moves to the bar. A class
    // calls it first and then computes bar iIndex.
    void Execute(int iIndex) override
    {
        TObjectFunction::Execute(iIndex);
        if (FScript) FScript->SetIndex(iIndex);
    }
    // Clears the per-run state, re-applies the output settings and runs every
    // bar. A class sets its switches and zeroes its bar-to-bar state first and
    // calls this last.
    void Reset() override;
    void Clear() override;

    // The output object (owned): the chart's output object, or a recording
    // output where the function runs without a chart; nullptr until given.
    TFunctionOutput* Script() const override { return FScript.get(); }
    void SetScript(std::unique_ptr<TFunctionOutput> Script) override;

    // Parameters of the catalogue item by name: the value, or Default when
    // missing (nothing is added).
    int GetVarToInt(std::string_view Name, int Default) const;
    double GetVarToDbl(std::string_view Name, double Default) const;
    bool GetVarToBln(std::string_view Name, bool Default) const;
    // A class's CheckStrategy refusal of a chart: Refusal takes the text that
    // tells the user what the class accepts (the host shows it); answers
    // false.
    static bool RefuseChart(std::string& Refusal, std::string Text);
    // Sets an existing setting; false (nothing added) when missing.
    bool SetIntToVar(std::string_view Name, int Value);
    bool SetBlnToVar(std::string_view Name, bool Value);

    // What the last Reset found against the function contract: the names
    // the class wrote to without registering them; empty when nothing.
    const std::vector<std::string>& ContractBreaks() const { return FContractBreaks; }

protected:
    // --- output operations ----------------------------------------------------
    // The plot Name of the class's registration, for the run: found once, in
    // Reset, and written through on every bar. A name the class did not
    // register gives an empty handle and breaks the function contract.
    TPlotHandle FindPlot(std::string_view Name);
    // Buy and sell marks on the price pane; on the last bar the chart's buy
    // (sell) sound is requested first.
    bool Buy(const std::string& SignalName, int Image, const std::string& Mark);
    bool Sell(const std::string& SignalName, int Image, const std::string& Mark);
    // (Inline, as Plot and PlotEx: written on every bar.)
    bool NotSellBuy(const std::string& SignalName, int Pos)
    {
        return !Gated() && FScript->NotSellBuy(SignalName, Pos);
    }
    bool PlotBuy(TPlotHandle Plot, double YValue, int Image, const std::string& Mark, int XValue);
    bool PlotSell(TPlotHandle Plot, double YValue, int Image, const std::string& Mark, int XValue);
    bool PlotNotSellBuy(TPlotHandle Plot, int XValue);
    bool Plot(double Value, TPlotHandle Plot, int XValue) { return !Gated() && FScript->Plot(Value, Plot, XValue); }
    bool PlotEx(double Value, TPlotHandle Plot, TColor Color)
    {
        return !Gated() && FScript->PlotEx(Value, Plot, Color);
    }
    bool PlotRange(double Value1, double Value2, TPlotHandle Plot, TColor Color);
    bool PlotCandle(double dOpen, double dHigh, double dLow, double dClose, TPlotHandle Plot, int XValue);
    bool PlotCandleEx(double dOpen, double dHigh, double dLow, double dClose, int Cnt, int Effect, TPlotHandle Plot);
    // How a plot is drawn beyond its style variables (see TFunctionOutput).
    void SetPlotOptions(TPlotHandle Plot, const TPlotOptions& Options);
    // Renames plot Index of the catalogue item and the plot made from it
    // (not gated); nothing without such a plot.
    void RenamePlot(int Index, const std::string& Name);
    // The canvas of the chart paint that is running, for Draw and
    // DrawReverse; nullptr outside a paint or without a chart.
    TFunctionCanvas* PaintCanvas() const;
    // A shape (a label) of the function on its pane, owned by the output;
    // nullptr without an output. Made once, in Initialize.
    TFunctionShape* AddShape(TShapeDragTarget* DragTarget);
    TFunctionLabel* AddLabel();
    // Shows or hides base line Name with its text.
    void SetBaseLineText(const std::string& Name, bool Visible, const std::string& Text, bool TextVisible);
    // The points of the function's plots while it runs (see
    // TFunctionOutput); nothing, or the empty answer, without an output.
    TColor PlotColor(TPlotHandle Plot) const;
    int PointCount(TPlotHandle Plot) const;
    TColor PointColor(TPlotHandle Plot, int i) const;
    void SetPointColor(TPlotHandle Plot, int i, TColor Color);
    void SetBlinkColors(TPlotHandle Plot, TColor TargetColor, TColor InvertColor);
    void SendCandlesToBack();
    void SetAxisLabels(const std::vector<std::pair<double, std::string>>& Labels);
    // The function's own horizontal axis (see TFunctionOutput); nullptr
    // without an output or a chart. Made once, before the first run.
    TFunctionAxis* AddHorizAxis();
    bool CandleExtremes(TPlotHandle Plot, int& MaxPos, double& High, int& MinPos, double& Low) const;
    void SetBaseLine(const std::string& Name, double Value, TColor Color, int Width, int Style,
                     bool ValueVisible);

    // --- routines (see UKivFuncRoutines.h for each one's contract) --------------
    // MA(Period) at the current bar; the error flag when Period <= 0,
    // Period >= the current bar index or the column is missing.
    // (The moving average and its direction inline: most indicators ask
    // them several times on every bar.)
    double Ma(TColumnArg VList, int Period) { return routines::Ma(ViewFor(VList.List()), FIndex, Period, FError); }
    double Ma(TColumnArg VList, int Start, int Period)
    {
        return routines::Ma(ViewFor(VList.List()), Start, Period, FError);
    }
    int MaUpDown(TColumnArg VList, int Start, int Period)
    {
        return routines::MaUpDown(ViewFor(VList.List()), Start, Period, FError);
    }
    int MaWave(TColumnArg VList, int Start, int Period);
    int MaWaveEx(TColumnArg VList, int Start, int Period, int Count);
    int MaEdge(TColumnArg VList, int Start, int Period, int front, int back);
    int LineWaveEx(TColumnArg VList, int Start, int Count);
    int MaMiddle(TColumnArg VList, int Start, int Period1, int Period2, int Count);
    int MaUpLowerEx(TColumnArg VList, int Start, int Period1, int Period2, int Seq, int Front, int MaxGap);
    int MaCrossTurn(TColumnArg VList, int Start, int Period1, int Period2, int Front, int Back);
    int MaGoldDead(TColumnArg Open, TColumnArg Close, int Start, int Period, int Count);
    int MaTwin(TColumnArg VList, int Start, int Period, int Count, int Front, int Back, int MaxGap);
    int MaTwin2(TColumnArg VList, int Start, int Period, int Count, int Front, int Back, int MaxGap, int& PPos);
    int MaTwinEx(TColumnArg VList, int Start, int Period, int Count, int Front, int Back, int MaxGap);
    bool CheckTwoEdge(TColumnArg VList, int First, int Second, int UpDown, int Count);
    double MaxPosValue(TColumnArg VList, int Start, int Count);
    double MinPosValue(TColumnArg VList, int Start, int Count);
    double Simrido(TColumnArg VList, int Start, int Period);
    // Start < 0: the current bar.
    double MonthOpen(int Start);
    double YearOpen(int Start);
    double DayOpen();
    int PosMonStart(int MonCnt, int Start);
    double CalcRate(int Index);
    // Index < 0: the last bar.
    bool IsMinPrice(int Index);
    bool IsLongMBong(int Index, int iCnt);
    bool CandleUpDown();
    // --- the traffic light and the candle-body event (UKivFuncLight.cpp) ------
    // The traffic light of a bar: red (rising), blue (falling) or yellow
    // (undecided), by a rule per chart period. Each rule computes on bar Pos
    // and sets the error flag where a routine lacks history.
    // Day rule: the close against the month open; a close above it is yellow
    // when the 4-bar average does not rise and the close is not above the
    // 5-bar average (mirrored below it); on the month open, yellow.
    static TColor DayLight(double Close, double MonthOpen, double Ma5, bool Rise4);
    TColor SignalDay(int Pos);
    // The close of the last close peak (a close above both neighbours) that
    // bar Pos makes known: the close of bar Pos-1 when it is a peak, else
    // High (the peak known before).
    double ClosePeak(int Pos, double High) const;
    // Week rule: the day rule with the 4-bar average's direction, then red
    // when the close breaks above the last close peak High from below it.
    TColor SignalWeek(int Pos, double High);
    // Month rule: the 6-bar average's direction and the close against it;
    // needs 7 bars before Pos. No breakout.
    TColor SignalMonth(int Pos);
    // Minute rule: the 4- and 5-period directions and the 5-period average
    // against the close of bar Pos, over the chart's own closes at Pos or,
    // with Over30Minutes, over the 30-minute aggregate at its open bucket
    // (which needs LightBuckets buckets).
    static constexpr int LightBuckets = 6;
    TColor SignalMinute(int Pos, bool Over30Minutes);
    // 60-tick rule: the 59- and 60-bar directions and the 60-bar average.
    TColor SignalTick60(int Pos);
    // The candle-body event of a bar against the average Avg, with the
    // standing state Standing of the bars before: 2 when two thirds of a
    // rising body lie above the average, 1 when two thirds of a falling body
    // lie below it, 0 otherwise or when the standing state already says so.
    static int CandleBodyEvent(double Open, double Close, double Avg, int Standing);

    void RunBegins(int Bars) override;
    void RunEnds() override;

private:
    bool IsPriceColumn(const TValueList* List) const
    {
        return List == FC.get() || List == FO.get() || List == FH.get() || List == FL.get() || List == FV.get() ||
               List == FM.get();
    }
    // The view of List for the routines (nullptr for a missing column). A
    // price column of the bound series comes with its running sums when it
    // has them (kept by the column, right under every change); without them,
    // during a full run (which does not change those columns), with the
    // run's window sums. During a run the price columns stand still, so the
    // view of the one read last is kept for the next routine that reads it
    // (the bars of a run ask the same column again and again); the view of
    // any other column is made afresh, as the function may be writing it.
    const routines::TColumnView* ViewFor(const TValueList* List)
    {
        if (List != nullptr && List == FKeptList) return &FKeptView;
        return MakeView(List);
    }
    const routines::TColumnView* MakeView(const TValueList* List);

    static routines::TColumnView View(const TValueList* List);
    routines::TColumnView Column(const TValueListPtr& List) const { return View(List.get()); }
    routines::TTextView Dates() const;
    bool Gated() const { return FError || !FScript; }

    std::unique_ptr<TFunctionOutput> FScript;
    // Names written without registration since the last Reset, and those
    // the last Reset found.
    std::vector<std::string> FPendingBreaks;
    std::vector<std::string> FContractBreaks;
    int FRunDepth = 0;
    routines::TWindowSums FRunSums;
    // The view ViewFor keeps during a run, and its column (nullptr: none).
    const TValueList* FKeptList = nullptr;
    routines::TColumnView FKeptView;
};
