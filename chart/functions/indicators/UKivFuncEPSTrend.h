#pragma once
// The three state panes of a daily chart, each up/down bars of fixed height
// around a zero base line:
// - "장기" (long term): the monthly stamp graded by the 120- and 240-day
//   averages (+-10, +-20, +-30; a yellow +-5 while the stamp is undecided
//   after a decided one), with a "트리플" buy or sell mark when the long-,
//   mid- and short-term states turn the same way together;
// - "중기" (mid term): the body-cross state of the candles against the
//   20-day average (+10 red after an up cross, -10 blue after a down cross);
// - "단기" (short term): the colour pattern of the close against the
//   month's open and the short averages, aqua or fuchsia where the 5-day
//   average turns against the side of the month's open.
#include "UKivFuncInter.h"
#include "UKivFuncStampRules.h"

class TEPSTrendFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Initialize() override;
    void Reset() override;
    void Execute(int Index) override;

    // The long-term value of the long-term grading (S the stamp, C the close).
    static int LongTermValue(TColor S, double C, double M120, double M240);

    int Value() const { return FState->Value; }
    int Supply() const { return FState->Supply; }
    int Pattern() const { return FState->Pattern; }
    int Triple() const { return FState->Triple; }

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot, FTriplePlot;
    struct TState {
        double SignalMonHigh = 0;
        TColor Color = clSignalYellow;
        TColor OldColor = clSignalYellow;
        TColor PatternColor = clSignalYellow;
        TColor OldPatternColor = clSignalYellow;
        int BC20 = 0;     // last non-zero 20-day body-cross state of an earlier bar
        int OldBC20 = 0;  // this bar's
        int OldValue = 0;
        int Value = 0;
        int Supply = 0;
        int Pattern = 0;
        int Triple = 0;
        int OldTriple = 0;
    };
    stamprules::TBarState<TState> FState;
};

class TSupplyFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Initialize() override;
    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    struct TState {
        int BC20 = 0, OldBC20 = 0;
    };
    stamprules::TBarState<TState> FState;
};

class TPatternFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Initialize() override;
    void Reset() override;
    void Execute(int Index) override;

    TColor Color() const { return FState->Color; }

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    struct TState {
        int BC5 = 0, OldBC5 = 0;
        TColor Color = clSignalYellow;
        TColor OldColor = clSignalYellow;
    };
    stamprules::TBarState<TState> FState;
};
