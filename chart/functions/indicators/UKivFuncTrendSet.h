#pragma once
// Five small trend indicators:
// - "빅": golden ("빅골드") and dead ("빅데드") crosses of the 60- and
//   240-bar averages, as marks on its own plot;
// - "인터벌선": the long average shifted by a fixed interval in the
//   direction it moves (red up, blue down, yellow flat);
// - "TrendFollow": up/down bars where the short-term direction agrees with
//   the 60-bar trend, fuchsia/aqua on a fresh turn of the 5-bar average;
// - "탑캔들": falling candles that open below a rising previous close after
//   a mostly rising stretch, redrawn in their own colours;
// - "동캔들": buy and sell marks where the 5- and 20-bar averages newly turn
//   the same way, with the candle highlighted.
#include "UKivFuncInter.h"
#include "UKivFuncStampRules.h"

class TBigGDFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    // Day and tick charts only.
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);
    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    struct TState {
        double OldMa60 = 0, OldMa240 = 0;  // the previous bar's averages
        bool OldValid = false;             // ... computed without a short-history failure
        double Ma60 = 0, Ma240 = 0;        // this bar's
        bool Valid = false;
    };
    stamprules::TBarState<TState> FState;
};

class TInterLineFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    int FPeriod = 240;
    double FGap = 0.3;
};

class TTrendFollowFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    struct TState {
        TColor Color = 0xFFFFFF;     // last non-white state of an earlier bar
        TColor OldColor = 0xFFFFFF;  // this bar's
        double Ma5 = 0, OldMa5 = 0, Ma20 = 0, OldMa20 = 0;
        int Cross = 0;     // the 5/20 alignment of the previous bar
        int OldCross = 0;  // of this bar
    };
    stamprules::TBarState<TState> FState;
};

class TTopCandleFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
};

class TSameCandleFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    struct TState {
        int Ma5 = 0, Ma5_1 = 0, Ma20 = 0, Ma20_1 = 0, Signal = 0, Signal_1 = 0;
    };
    stamprules::TBarState<TState> FState;
};
