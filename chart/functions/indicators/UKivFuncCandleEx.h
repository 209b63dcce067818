#pragma once
// The candles of a longer period drawn with the chart's own bars: every bar
// receives the candle of the month (week), year, day, 30-minute or 5-minute
// bucket it belongs to so far, stretched over the bars that bucket has
// covered up to it.
// - "더블차트" (TCandleExFunction): filled candles behind every other series
//   of the price pane.
// - "롱숏차트" (TCandlePlusFunction, UKivFuncCandlePlus.h): the same candles
//   as boxes, outlined (first mode) or filled with their candles (second).
#include <string>

#include "UKivFuncInter.h"

// The algorithm both share.
class TCandleOverlayFunction : public TInterFunction {
public:
    void Reset() override;
    void Execute(int Index) override;

    // The open 5-minute bucket of 1-minute charts: its key and candle and
    // the number of chart bars in it.
    struct TBucket {
        long long Key = -1;
        double O = 0, H = 0, L = 0, C = 0;
        int Count = 0;
    };
    const TBucket& FiveMinute() const { return F5Min; }

protected:
    explicit TCandleOverlayFunction(const char* PlotName, bool WeekMode) : FPlotName(PlotName), FWeekMode(WeekMode)
    {
    }
    // What a class adds to the look of its candle plot, for the mode FMode.
    virtual void PlotLook(TPlotOptions& Options) const { (void)Options; }

    const std::string FPlotName;
    // The candle plot, found in Reset.
    TPlotHandle FPlot;
    int FMode = 0;

private:
    bool PlotFiveMinute(int Index);

    const bool FWeekMode;  // the day chart's third mode shows week candles
    bool FUse5Min = false;
    TBucket F5Min;     // the open bucket, as of this execution
    TBucket F5MinOld;  // the open bucket the bars before this one left
};

class TCandleExFunction : public TCandleOverlayFunction {
public:
    TCandleExFunction() : TCandleOverlayFunction("더블차트", true) {}
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
};
