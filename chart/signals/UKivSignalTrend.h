#pragma once
// The intraday trend family: systems for minute and tick charts built from a
// few shared rule blocks.
//  - the 30-minute trend state of the bar and the "new" trend (the bar's state
//    when it differs from the committed one);
//  - the candle state against the 20-bar average, guarded by the position
//    (no bullish state while long, no bearish one while short) or plain;
//  - the trend entry: long when not long, on a bullish candle with the
//    30-minute trend up (or a new up trend with a bullish candle now or
//    committed), above the 60- or 240-bar average; short in the mirror case,
//    never while already short;
//  - the add-on mark in the direction of the position;
//  - the clear mark "청산" of a position in profit.
// On a new bar the states commit in a fixed order: the clear price, then the
// position with its entry and clear prices (the previous close), then the
// 30-minute trend, then the candle state.
#include "UKivSignalFrame.h"

class TTrendSignal : public TSignalFunction {
public:
    void Reset() override;

protected:
    // The commit on a new bar (see above).
    void CommitTrend();
    // The 30-minute trend of the bar into FMa30Signal_1; the new trend into
    // FN30.
    void TrendState30();
    // The new trend from a 30-minute trend state of the bar.
    void SetTrend30(int State);
    // The candle state against MA20 into FOldBC20, guarded by the position.
    int GuardedCandle(double Ma20);
    // The same guarded by the committed candle state.
    int PlainCandle(double Ma20);
    // The trend entry on the candle state BC into FSignal1_1; answers it.
    int TrendEntry(int BC, double Ma60, double Ma240);
    // The entry mark of the bar under Name: buy, sell or removal.
    void EntryMark(const std::string& Name, int Image, const std::string& Label);
    // The add-on mark in the direction of the committed position.
    void AddOnMark(const std::string& Name, int Image, const std::string& Label);
    // The clear mark "청산" of a position in profit.
    void TrendExit() { ExitMark(FSignal1, FSignal1_1, FEnterPrice, FClearPrice, FClearPrice, FClearPrice_1); }
    // The close with the market's decimals.
    std::string PriceText() const { return CloseLabel(0); }

    int FMa30Signal = 0, FMa30Signal_1 = 0, FN30 = 0;
    int FSignal1 = 0, FSignal1_1 = 0, FSignal2 = 0, FSignal2_1 = 0;
    int FBC20 = 0, FOldBC20 = 0;
    double FEnterPrice = 0, FClearPrice = 0, FClearPrice_1 = 0;
};

// "LevelOne": the trend entries labelled with the close (and "G" on the first
// bar of a day away from the 20-bar average); mode "2" adds the add-on marks
// "LevelOne2", mode "3" the clear marks as well.
class TLevelOneSignal : public TTrendSignal {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Execute(int Index) override;
};

// "레인": the trend entries on futures tick charts; mode "2" adds a "청산"
// mark in the direction of the position on each candle that follows it.
class TLeverInverSignal : public TTrendSignal {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep);
    void Execute(int Index) override;
};

// "BasicOne": the trend entries judged on the 30-minute closes, marked only
// when the close lies between (buy) or above (sell) the 20- and 60-bucket
// averages.
class TBasicOneSignal : public TTrendSignal {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Execute(int Index) override;
};
