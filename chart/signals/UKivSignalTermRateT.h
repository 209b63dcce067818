#pragma once
// "기간수익률": buys when the day's, week's or month's three-colour state turns
// rising and sells when it turns falling, on daily charts. The day colour
// sets the close against the month's open, the week colour the week's close
// against the open of the month's first week, the month colour the month's
// close against its 6-month average. The week and month modes keep separate
// positions for entries on the last bar of a week or month and inside it.
#include "UKivSignalFrame.h"

class TTermRateTSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;

private:
    // The open positions; a sell closes the position of its own track.
    struct TOpen {
        bool Day = false;
        bool WeekEnd = false, InWeek = false;
        bool MonthEnd = false, MonthWeekEnd = false, InMonth = false;
    };

    // Buys when the track is flat and the colour rises, then sells when it
    // is open and the colour falls; answers whether it sold.
    bool Track(bool& Open, int Colour);

    // The last bar of a week: the next bar's weekday (Sunday 1) comes before
    // this bar's. Never on the last bar of the series.
    bool WeekEnd() const;
    void DayColour();
    void WeekColour();
    void MonthColour();

    TOpen FOpen, FOpenAtStart;
};
