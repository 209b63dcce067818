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
//  - the clear mark "청산" of a position in profit;
//  - on tick charts, the turns of the 20-, 60- and 240-tick averages.
// On a new bar the states commit in a fixed order: the clear price, then the
// position with its entry and clear prices (the previous close), then the
// 30-minute trend, then the candle state.
#include "UKivSignalFrame.h"

class TTrendSignal : public TSignalFunction {
public:
    void Reset() override;

protected:
    // UseMinutes: whether the system reads the 30-minute aggregate.
    explicit TTrendSignal(bool UseMinutes = true) : FUseMinutes(UseMinutes) {}

    // The guard of the minute and tick systems: from bar 61 on, on minute and
    // tick charts; any other bar gets the error flag. Answers whether the bar
    // runs.
    bool IntradayBar(int Index);
    // The commit on a new bar (see above); answers whether the position
    // changed.
    bool CommitTrend();
    // Its last two steps: the 30-minute trend and the candle state.
    void CommitStates();
    // The 30-minute trend of the bar into FMa30Signal_1; the new trend into
    // FN30.
    void TrendState30();
    // The new trend from a 30-minute trend state of the bar.
    void SetTrend30(int State);
    // The candle state against an average, guarded by the position.
    int PositionCandle(double Average) const;
    // The same against MA20 into FOldBC20.
    int GuardedCandle(double Ma20) { return FOldBC20 = PositionCandle(Ma20); }
    // The same guarded by the committed candle state.
    int PlainCandle(double Ma20);
    // The trend entry on the candle state BC into FSignal1_1; answers it. A
    // system may ask one more condition of each side (LongAlso, ShortAlso).
    int TrendEntry(int BC, double Ma60, double Ma240, bool LongAlso = true, bool ShortAlso = true);
    // The entry mark of the bar under Name: buy, sell or removal.
    void EntryMark(const std::string& Name, int Image, const std::string& Label);
    // The add-on mark in the direction of the committed position.
    void AddOnMark(const std::string& Name, int Image, const std::string& Label);
    // The clear mark "청산" of a position in profit.
    void TrendExit() { ExitMark(FSignal1, FSignal1_1, FEnterPrice, FClearPrice, FClearPrice, FClearPrice_1); }
    // The close with the market's decimals.
    std::string PriceText() const { return CloseLabel(0); }

    // The tick averages and their turns at the current bar: E2060 the
    // pullback turn of the 20-tick average above (1) or below (-1) the
    // 60-tick one, E60240 the same of the 60 against the 240, U60 the
    // direction of the 60-tick average, Edge20 the turn code of the 20.
    struct TTickTurns {
        double Ma20 = 0, Ma60 = 0, Ma240 = 0;
        int E2060 = 0, E60240 = 0, U60 = 0, Edge20 = 0;
    };
    TTickTurns TickTurns();
    // A pullback turn E as a signal: a buy when not long (Committed) and the
    // close is above Average, a sell in the mirror case; only when Spaced.
    static int PullbackTurn(int E, int Committed, bool Spaced, double Close, double Average);
    // The 20-tick turn against the 60/240 trend: a buy below a 20-tick average
    // that just troughed while the 60-tick one rises above the 240, a sell in
    // the mirror case; only when Spaced.
    static int TrendTurn(const TTickTurns& T, int Committed, bool Spaced, double Close);
    // The signal of one tick detector: its direction on the bar, the last
    // committed one and the bar that gave it; a detector fires again only
    // more than two bars after its last committed signal.
    struct TSpacedSignal {
        int Committed = 0, Bar = 0, Pos = 0;
        void Commit(int Index)
        {
            if (Bar != 0) Committed = Bar, Pos = Index - 1;
        }
        bool Spaced(int Index) const { return Index - Pos > 2; }
    };

    int FMa30Signal = 0, FMa30Signal_1 = 0, FN30 = 0;
    int FSignal1 = 0, FSignal1_1 = 0, FSignal2 = 0, FSignal2_1 = 0;
    int FBC20 = 0, FOldBC20 = 0;
    double FEnterPrice = 0, FClearPrice = 0, FClearPrice_1 = 0;

private:
    const bool FUseMinutes;
};
