#pragma once
// What happens in the order book and in the trades of the chart's code, in
// an own pane, while the market is open.
//
// "호가잔량" and "호가건수": the difference between the total bid and ask
// quantity (number of orders) of each order-book update, a row of the
// code's tick series ("TBQTY"/"TSQTY", "TBCNT"/"TSCNT"), folded into one
// candle per chart bar: every row goes into the candle of the chart's last
// bar, so a full run folds the whole book history into the last candle and
// each new chart bar starts the next candle at its first update. The
// quantity indicator adds 5- and 20-candle averages, a value line at the
// current difference and the highest and lowest candle labelled.
//
// "매수매도거래량": the trade volumes of the last bar signed by the trade's
// side (at or below the best bid: selling), summed while the bar lasts;
// earlier bars show 0.
#include <vector>

#include "UKivFuncInter.h"

// The order-book candle of both book indicators.
class THogaFunction : public TInterFunction {
public:
    void Reset() override;
    void ReExecute() override;
    void Execute(int Index) override;

protected:
    // Bid and ask columns, the plot, and whether a row that cannot be read
    // sets the error flag.
    THogaFunction(const char* Bid, const char* Ask, const char* Plot, bool Strict)
        : FBidField(Bid), FAskField(Ask), FPlot(Plot), FStrict(Strict)
    {
    }
    // After the candle of bar Pos was drawn with value V (the quantity
    // indicator's averages and value line).
    virtual void CandleDrawn(int Pos, long long V) { (void)Pos, (void)V; }
    // The closes of the candles drawn so far, one per chart bar from the
    // first candle's bar on.
    const std::vector<long long>& Closes() const { return FCloses; }
    // The candle plot, found in Reset.
    TPlotHandle CandlePlot() const { return FCandlePlot; }

private:
    struct TCandle {
        int Pos = -1;
        long long Open = 0, High = 0, Low = 0;
        size_t Count = 0;   // candles before this row
        long long Prior = 0;  // the close of the newest of those
    };

    const char* const FBidField;
    const char* const FAskField;
    const char* const FPlot;
    TPlotHandle FCandlePlot;
    const bool FStrict;
    TCandle FCandle;
    // The candle state before the row being executed, restored when the same
    // row runs again.
    TCandle FSaved;
    std::vector<long long> FCloses;
};

class THogaQtyFunction : public THogaFunction {
public:
    THogaQtyFunction() : THogaFunction("TBQTY", "TSQTY", "호가잔량", true) {}
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

protected:
    void CandleDrawn(int Pos, long long V) override;

private:
    // The averages of the registration, found in Reset.
    TPlotHandle FMa5, FMa20;
};

class THogaCntFunction : public THogaFunction {
public:
    THogaCntFunction() : THogaFunction("TBCNT", "TSCNT", "호가건수", false) {}
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
};

class TUpDownVolumeFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    long long FLimit = 0;
    // The signed sum of the last bar, and the day's cumulative volume when
    // the latest trade was added: a repeat of the bar without a new trade
    // adds nothing.
    long long FUDVolume = 0;
    double FAddedAt = -1;
};
