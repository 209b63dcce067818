#pragma once
// "육각형": two hexagons in the price pane of a daily chart. The right one
// ("단기") is a gauge of six short-term sell signals of rising severity
// ("주의", "신호등", "5하락", "쌍봉", "20하향", "저점붕괴"): its sectors up
// to the most severe active signal are filled, and the text under it tells
// on which day that signal began. The left one ("장기") shows the day, week
// and month colours, two sectors each.
// "육각형과거": in a pane of its own, the severity level of the same
// short-term signals bar by bar as a line.
#include <array>
#include <string>

#include "UKivFuncInter.h"
#include "UKivFuncStampRules.h"

// What both read of a daily bar, and the peaks and lows they track.
class THexaBase : public TInterFunction {
public:
    struct TTrack {
        int UpWave1 = -1, UpWave2 = -1;  // the latest peak of the 5-day average and the confirmed one before it
        double LowValue = 0;             // the close before the last upturn of the close
        double Ma5LowValue = 0;          // the 5-day average one bar before its last trough
    };
    struct TInputs {
        TColor S = clSignalYellow;
        bool Drop = false, LongBlack = false, DoubleTop = false, F5 = false, F20 = false, Turn20 = false;
        double C = 0, M5 = 0, M20 = 0;
    };

protected:
    // Moves the tracked peaks and lows to bar i and answers the bar's inputs.
    TInputs Inputs(int i, TTrack& Track);
};

class THexaFunction : public THexaBase {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    // Day charts only.
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Reset() override;
    void Execute(int Index) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

    // The number (1..6) of the most severe active short-term signal; 0 none.
    int SignalCount() const { return FState->SignalCnt; }
    bool SellSignal(int k) const { return FState->SellSignals[size_t(k)]; }
    int SellDay(int k) const { return FState->SellDays[size_t(k)]; }
    // Long-term sector k (0..5: day, day, week, week, month, month).
    bool LongSector(int k) const { return FState->LongSellSignals[size_t(k)]; }
    bool LongSell() const { return FState->LongSell; }
    TColor DayColor() const { return FState->SignalDay; }
    TColor WeekColor() const { return FState->SignalWek; }
    TColor MonthColor() const { return FState->SignalMon; }
    // The text under the gauge ("당일", "2일전 " ...); empty without a signal.
    std::string DaysText() const;

    // The weekly colour of the long-term hexagon from the week closes up to
    // week S (Closes), the month's open and the last weekly peak.
    static TColor WeekColor(routines::TColumnView Closes, int S, double MonthOpen, double& WeekHigh, bool& Error);
    // The long-term sectors of the day, week and month colours: yellow
    // fills the first of its two, blue both, red neither.
    static std::array<bool, 6> LongSectors(TColor Day, TColor Week, TColor Month);
    // The corners of sector k of a hexagon at (X, Y) of radius R.
    static std::array<QPoint, 3> Sector(int X, int Y, int R, int k);

    static constexpr int kRadius = 30;

private:
    void CalcLong(int Index, TColor S);
    bool LimitDown(int Index) const;

    struct TState {
        TTrack Track;
        bool LongSell = false;
        std::array<int, 6> SellDays{-1, -1, -1, -1, -1, -1};
        std::array<bool, 6> SellSignals{};
        std::array<bool, 6> LongSellSignals{};
        int SignalCnt = 0;
        TColor SignalDay = clSignalYellow, SignalWek = clSignalYellow, SignalMon = clSignalYellow;
        double SignalWeekHigh = 0, SignalMonHigh = 0;
    };
    stamprules::TBarState<TState> FState;
};

class THexaHistoryFunction : public THexaBase {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    stamprules::TBarState<TTrack> FState;
};
