/*
 * Colours an area at each bar's low on 30-minute charts. The colour comes from comparing the close
 * with the daily close five entries back, with the 5-bar average, and with that average's
 * direction. CheckStrategy refuses every other chart, and Reset turns on the day aggregate before
 * the base Reset. Execute picks a colour through WayColor and raises the full up or down colour to
 * its stronger shade when the close is beyond the month open.
 */
#include "UKivFuncSameWay.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TSameWayFunction = MakeFunctionClass<::TSameWayFunction>("TSameWayFunction");
}  // namespace kivclass

namespace {
// Returns 1, -1 or 0, the values WayColor tests for.
int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
}  // namespace

void TSameWayFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "동방향", ctChart, csCandle, true);
}

void TSameWayFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("동방향", "AREA", 1), {ltStrategy})->PlotVars.AddVar("TRANSPARENT", N(70));
}

bool TSameWayFunction::CheckStrategy(TQuoteValue*, int iPeriod, int iStep, std::string& Refusal)
{
    // Only period 5 with a step of 30 passes; anything else is refused with the message.
    if (iPeriod == 5 && iStep == 30) return true;
    return RefuseChart(Refusal, "30분 봉에서만 사용 가능합니다.");
}

void TSameWayFunction::Reset()
{
    FPlot = FindPlot("동방향");
    // The day buckets are needed from the first pass on.
    FUseDay = true;
    TInterFunction::Reset();
}

TColor TSameWayFunction::WayColor(int SC, int R, int SM)
{
    // Mixed signs fall through to White. For example, SC -1, R 0 and SM -1 give PreDownColor,
    // while SC 1, R 1 and SM -1 give White.
    if (SC == -1 && R == -1 && SM == -1) return DownColor;
    if (SC == -1 && R >= 0 && SM == -1) return PreDownColor;
    if (SC == 1 && R == 1 && SM == 1) return UpColor;
    if (SC == 1 && R <= 0 && SM == 1) return PreUpColor;
    return White;
}

void TSameWayFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue) return;
    // More than five day closes are needed so that the index Count() - 6 below is at least 0.
    if (Period() != 5 || Step() != 30 || !FDayC || FDayC->Count() <= 5) {
        FError = true;
        return;
    }
    const int i = Index;
    const double c = FC->GetValue(i);
    // Takes the day close five entries before the last one in the day aggregate.
    const double before = FDayC->GetValue(FDayC->Count() - 6);
    TColor colour = WayColor(Sign(c - before), MaUpDown(FC, i, 5), Sign(c - Ma(FC, i, 5)));
    // Only the full DownColor and UpColor are strengthened; the Pre colours keep their shade.
    if (colour == DownColor && c < MonthOpen(i)) colour = PowerDownColor;
    if (colour == UpColor && c > MonthOpen(i)) colour = PowerUpColor;
    PlotEx(FL->GetValue(i), FPlot, colour);
}
