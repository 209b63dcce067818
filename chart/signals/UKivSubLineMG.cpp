/*
 * Draws the 6-month 마틴게일 band on day charts from the monthly closes. Reset asks for the monthly
 * aggregates before the base Reset runs. Each execution checks the chart period and the number of
 * months, picks the base level and hands it to BandLines.
 */
#include "UKivSubLineMG.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TMGSubLine = MakeFunctionClass<::TMGSubLine>("TMGSubLine");
}  // namespace kivclass

void TMGSubLine::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "주가보조선", "마틴게일6개월", ctChart, csCandle, true);
}

void TMGSubLine::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("마틴게일6개월", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "마틴게일6개월", 4, 1);
    RegBandLines(Item);
}

void TMGSubLine::Reset()
{
    FUseMon = true;
    TInterFunction::Reset();
}

void TMGSubLine::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    const int m = FMonC ? FMonC->Count() : 0;
    // Other periods, or fewer than three months, flag an error and draw nothing.
    if (Period() != 1 || m < 3) {
        FError = true;
        return;
    }
    // Example with m 12: the 6-month averages ending at months 11 and 10 are compared. If the
    // later one is higher, the 5-month average ending at month 10 is the base; otherwise the base
    // is 0.
    const double b = Ma(FMonC, m - 1, 6) > Ma(FMonC, m - 2, 6) ? Ma(FMonC, m - 2, 5) : 0;
    BandLines("마틴게일6개월", b);
}
