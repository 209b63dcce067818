#pragma once
// Order and exit settings of a signal system. Kept by a catalogue entry and
// handed to the function's trade list; never stored in layouts.

class TTradeSetup {
public:
    bool IsStock = true;
    int Duplicate = 0;
    int FeeType = 0;
    int SleepType = 0;
    int TradeQtyType = 0;
    int EntryQty = 1;
    int EntryAccum = 1;
    double EntryAsset = 1000000000.0;
    double BuyFee = 0.1;
    double SellFee = 0.1;
    double BuySleep = 0;
    double SellSleep = 0;
    bool ActiveLoss = false;
    bool ActiveTrail = false;
    bool ActiveProfit = false;
    bool ActiveDayExit = false;
    double LossRate = 0;
    double TrailProfit = 0;
    double TrailLoss = 0;
    double ProfitRate = 0;
    int DayExitTime = 153000; // time of day HHMMSS

    void Assign(const TTradeSetup& Source) { *this = Source; }
    bool operator==(const TTradeSetup&) const = default;
};
