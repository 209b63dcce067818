/*
 * Draws the 120-day 마틴게일 band on day charts from the daily closes. Reset asks for the daily
 * aggregates before the base Reset runs. Execute checks the period and day count, tests whether
 * the 120-day average rose, and chooses where the 119-day base average ends.
 */
#include "UKivSubLineMG120.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TMG120SubLine = MakeFunctionClass<::TMG120SubLine>("TMG120SubLine");
}  // namespace kivclass

void TMG120SubLine::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "주가보조선", "마틴게일120일", ctChart, csCandle, true);
}

void TMG120SubLine::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("마틴게일120일", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "마틴게일120일", 4, 1);
    RegBandLines(Item);
}

void TMG120SubLine::Reset()
{
    FUseDay = true;
    TInterFunction::Reset();
}

void TMG120SubLine::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    const int n = FDayC ? FDayC->Count() : 0;
    if (Period() != 1 || n < 3) {
        FError = true;
        return;
    }
    double b = 0;
    // When today's 120-day average is not above yesterday's, b stays 0 and all four lines are
    // drawn at 0.
    if (Ma(FDayC, n - 1, 120) > Ma(FDayC, n - 2, 120)) {
        const long long t = TimeNumber();
        // Example: t 14302500 gives the average ending at n-1 (today). t 0 or 16300000 gives the
        // one ending at n-2. Unlike DayForming, 15:00 and 16:00 both count as today here.
        b = t != 0 && t <= 16000000 ? Ma(FDayC, n - 1, 119) : Ma(FDayC, n - 2, 119);
    }
    BandLines("마틴게일120일", b);
}
