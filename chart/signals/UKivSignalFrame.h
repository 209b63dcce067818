#pragma once
// What every signal system shares: the pieces of the bar-by-bar state
// machine (committing a bar's state on the next new bar, the candle state
// against an average, the direction and turn of an average's shape code),
// the 30-minute trend that several tick systems read, the labels that carry a
// price, the clear mark of a profitable position, and the refusal of a chart
// a system does not work on.
//
// A signal computes each bar from the state the bars before it committed.
// State a bar reaches is kept in its "bar" field (FSignal1_1, FOldBC20) and
// moves into the committed field only when the next bar arrives (IsAdd), so a
// real-time update that executes the last bar again recomputes it from the
// same committed state and gives, moves or removes its marks accordingly.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "UKivFuncInter.h"

namespace signalrule {

// Direction of a shape code of the average routines: 1 for a rising code
// (1 up-up, 2 flat-up, 8 trough), -1 for a falling one (4 peak, 5 down-down,
// 6 flat-down), 0 otherwise.
int EdgeDirection(int Code);
// A peak (4) or a trough (8).
inline bool IsTurn(int Code) { return Code == 4 || Code == 8; }
// Code in {2, 8}: the average has just turned or started upwards; {4, 6}
// downwards.
inline bool TurnsUp(int Code) { return Code == 2 || Code == 8; }
inline bool TurnsDown(int Code) { return Code == 4 || Code == 6; }

// The committed state takes the bar's state when that is not 0 and differs;
// answers whether it changed.
bool CommitPair(int& Committed, int Bar);
// The committed candle state takes the bar's when that is above 0.
inline void CommitCandle(int& Committed, int Bar)
{
    if (Bar > 0) Committed = Bar;
}
// The candle state of a bar against an average MA, given the committed one
// BC: 2 (bullish) when the point a third of the body from the open lies above
// the average, the bar closes up and BC is not 2 already; 1 (bearish) in the
// mirror case; else 0.
int CandleState(double O, double C, double MA, int BC);

// The side of a cross (1 above, -1 below) committed from the bar's side: a
// new non-zero side is taken and the signal on that side starts again from
// 0.
inline void CommitSide(int& Side, int BarSide, int& Signal)
{
    if (BarSide != 0 && BarSide != Side) Signal = 0, Side = BarSide;
}

}  // namespace signalrule

class TSignalFunction : public TInterFunction {
public:
    // The bookkeeping of the bar; every system calls it first.
    void Execute(int Index) override;

protected:
    // Buy and sell marks on the price pane (see TInterFunction). A mark that
    // an earlier execution of the same bar left under the same name is
    // replaced, also when it was of the other kind, so that a bar whose
    // direction turns between two ticks shows only its final mark.
    bool Buy(const std::string& SignalName, int Image, const std::string& Mark);
    bool Sell(const std::string& SignalName, int Image, const std::string& Mark);
    // The same for marks on the system's own plot at the current bar
    // (XValue -1).
    bool PlotBuy(TPlotHandle Plot, double YValue, int Image, const std::string& Mark, int XValue);
    bool PlotSell(TPlotHandle Plot, double YValue, int Image, const std::string& Mark, int XValue);

    // The bar's open and close, and the close of the bar before it.
    double O() const { return FO ? FO->GetValue(FIndex) : 0; }
    double C() const { return FC ? FC->GetValue(FIndex) : 0; }
    double PrevClose() const { return FC ? FC->GetValue(FIndex - 1) : 0; }
    // The selected mode (0 when no catalogue item).
    int Mode() const;
    // The number of decimals of the series' market.
    int Decimals() const;
    // Whether the bar's date differs from the bar before's.
    bool DayChanged() const;
    // The bar's time as a number (HHMMSScc), 0 when empty or not a number.
    long long TimeNumber() const;
    // The close with thousands separators and the market's decimals,
    // followed on the last bar by Blanks blanks (or on every bar when
    // EveryBar is set).
    std::string CloseLabel(int Blanks = 8, bool EveryBar = false) const;

    // The trend of the 30-minute closes against the close C: 1 when the
    // 4- or 5-bucket average of the 30-minute closes rises and C is above
    // their 5-bucket average, -1 when one of them falls and C is below it
    // (the falling test wins), 0 otherwise or with fewer than six buckets.
    // Needs FUseMin.
    int Trend30(double Close);
    // The same trend of any column at Start: 1 when its 4- or 5-value
    // direction rises and Close lies above its 5-value average, -1 when one
    // of them falls and Close lies below it (the falling test wins), else 0.
    int Trend(TColumnArg List, int Start, double Close);
    // A trend as a traffic light: red rising, blue falling, yellow else.
    static TColor LightColor(int Trend)
    {
        return Trend == 1 ? clSignalRed : Trend == -1 ? clSignalBlue : clSignalYellow;
    }

    // Month charts: the month light; a bullish bar after a bearish one that
    // breaks above the last swing-high close High and the 6-bar average is
    // red. The first bar with a colour (index 7) still sets the error flag.
    // The peak close the bar reveals goes to Peak (0 when none), for the
    // system to commit with the next bar.
    TColor LightMonth(double High, double& Peak);
    // Day charts: the month light of the month to date, by the same month
    // rule over the opens and closes of the month aggregate (FUseMon);
    // yellow with the error flag while fewer than seven months exist. High
    // and Peak as in LightMonth, for the monthly closes.
    TColor LightMonthOfDays(double High, double& Peak);
    // The light of the chart's period: day (1), week (2), month (3), minute
    // (5) or tick (6); other periods set the error flag and answer yellow.
    // High is the committed swing-high close (decimals kept); the peak the
    // bar reveals (the close before it, above both neighbours) goes to
    // Peak, 0 when none.
    TColor PeriodLight(double High, double& Peak);

    // One sub-signal's mark on the bar: a buy when BuyTest holds, otherwise a
    // sell when SellTest holds, otherwise the removal of the bar's mark of
    // that name. Answers the bar's state: 1, -1 or 0.
    int SubSignal(const std::string& Name, int Image, const std::string& BuyLabel, const std::string& SellLabel,
                  bool BuyTest, bool SellTest);
    // The same for a sub-signal that keeps a position (Committed): it buys
    // only when not long and sells only when not short.
    int SubSignal(const std::string& Name, int Image, const std::string& BuyLabel, const std::string& SellLabel,
                  bool BuyTest, bool SellTest, int Committed)
    {
        return SubSignal(Name, Image, BuyLabel, SellLabel, BuyTest && Committed != 1, SellTest && Committed != -1);
    }

    // A text of the system at the top right of its pane: bold, 10 points, in
    // the chart's font and Color, written 5 pixels left of the corner point
    // RightTop, which then moves to the text's left edge so that later texts
    // of the pane stand left of it.
    void CornerText(const std::string& Text, TColor Color, int Top, QPoint& RightTop);

    // The clear mark "청산" (picture Image) of an open position that is in
    // profit (its entry price EnterPrice on the right side of the close), on
    // a bar without a position mark (BarState 0): a long one (Committed 1)
    // clears with a sell on a bearish bar closing above ClearLong, a short
    // one (Committed -1) with a buy on a bullish bar closing below
    // ClearShort. The clear price of the bar (its close, or 0) goes to
    // ClearPrice_1; without a clear the bar's "청산" mark is removed.
    void ExitMark(int Committed, int BarState, double EnterPrice, double ClearLong, double ClearShort,
                  double& ClearPrice_1, int Image = 9);

    // The year and month (YYYYMM) of bar Bar's date; 0 when its first six
    // characters are not a number.
    int MonthNumber(int Bar) const;
    // The open of the first week of the month that week Week lies in: going
    // back from Week, the first week whose date lies in another month than
    // the week before it; 0 when none is found down to week 1. Needs FUseWek.
    double FirstWeekOpen(int Week) const;
    // For systems that move their state inside a bar: on the bar's first
    // execution Saved takes State; on a repeat State is restored from Saved
    // and the marks of Names that an earlier execution of the bar left go, so
    // that the bar is computed again from the state the bars before it left.
    template <class T>
    void RestartBar(T& State, T& Saved, std::initializer_list<const char*> Names)
    {
        if (FIsAdd) {
            Saved = State;
            return;
        }
        State = Saved;
        for (const char* name : Names) NotSellBuy(name, -1);
    }

private:
    // Before a mark of Name on the current bar: on a repeated execution, the
    // marks an earlier execution left under that name go (Own: on the
    // system's own plot).
    void TakeOverBar(const std::string& SignalName);
    void TakeOverBar(TPlotHandle Plot);

    // The names this execution of the bar has marked (own-plot names with a
    // leading '#').
    std::vector<std::string> FGiven;
};

// A system with the three modes "1", "2" and "3": modes "1" and "2" keep one
// position (CalcVip1), mode "3" gives every kind of entry as a signal of its
// own (CalcVip2). Bars before bar 240 and charts of a period the system does
// not work on give nothing.
class TThreeModeSignal : public TSignalFunction {
public:
    void Execute(int Index) override;

protected:
    // The catalogue entry: section "VEZ 시스템", the strategy, and the modes
    // "1" .. "3" with the memos "<Memo>1번 신호" .. "<Memo>3번 신호".
    static void RegThreeModes(TSetupChartItem& Item, const char* Strategy, const std::string& Memo);
    virtual bool WorksOn(int Period) const
    {
        (void)Period;
        return true;
    }
    virtual void CalcVip1() = 0;
    virtual void CalcVip2() = 0;
};
