/*
 * Marks month-light turns on its own plot for day and month charts. Each new bar commits the
 * revealed peak as the swing high and the last mark's direction. Day charts then read weekly data,
 * take the month-to-date light and run CalcVip1, which keeps a direction. Month charts take the
 * month light and run CalcVip2, which keeps none. Other periods set the error flag.
 */
#include "UKivSignalGreenBee.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TGreenBeeSignal = MakeFunctionClass<::TGreenBeeSignal>("TGreenBeeSignal");
}  // namespace kivclass

void TGreenBeeSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "녹색꿀벌", ctSignal, csCandle, true);
}

void TGreenBeeSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("녹색꿀벌", "SELLBUY", 1), {ltStrategy, ltMode});
}

bool TGreenBeeSignal::CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal)
{
    return iPeriod == 1 || iPeriod == 3 || RefuseChart(Refusal, "일봉 월봉에서만 사용 가능합니다.");
}

void TGreenBeeSignal::Reset()
{
    // The plot is looked up on each reset; FUseMon and FUseWek are set here, before the base
    // Reset.
    FPlot = FindPlot(kName);
    FUseMon = true;
    FUseWek = true;
    FMonColor = FOldMonColor = 0;
    FMonPos = 0;
    FHigh = FPeak = 0;
    FSignal = FSignal_1 = 0;
    TInterFunction::Reset();
}

void TGreenBeeSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (FIsAdd) {
        // Only a revealed peak (above 0) replaces the committed swing high.
        if (FPeak > 0) FHigh = FPeak;
        // The direction of the last day-chart mark.
        if (FSignal_1 != 0) FSignal = FSignal_1;
    }
    switch (Period()) {
    case 1:
        WeekData();
        DayMonthLight();
        if (!FError) CalcVip1();
        break;
    case 3:
        MonthLight();
        if (!FError) CalcVip2();
        break;
    default:
        FError = true;
        break;
    }
}

void TGreenBeeSignal::WeekData()
{
    // Fewer than seven weeks sets the error flag, but MonthOpen(-1) still runs.
    if (!FWekC || FWekC->Count() < 7) FError = true;
    MonthOpen(-1);
}

void TGreenBeeSignal::DayMonthLight()
{
    if (!FMonC || FMonC->Count() < 7) {
        FError = true;
        return;
    }
    const int month = FMonC->Count() - 1;
    // The previous month's colour is saved once per new month, so later day bars of the same month
    // do not overwrite FOldMonColor.
    if (month != FMonPos) {
        FMonPos = month;
        FOldMonColor = FMonColor;
    }
    FMonColor = LightMonthOfDays(FHigh, FPeak);
}

void TGreenBeeSignal::MonthLight()
{
    // Bars 0 to 6 lack the month history, so they end with the error flag.
    if (FIndex <= 6) {
        FError = true;
        return;
    }
    if (FIsAdd) FOldMonColor = FMonColor;
    FMonColor = LightMonth(FHigh, FPeak);
}

void TGreenBeeSignal::CalcVip1()
{
    FSignal_1 = 0;
    const double o = O(), c = C(), ma20 = Ma(FC, 20);
    // c - (c - o) / 3 is the point a third of the body from the close; for example, o 90 and c 120
    // give 110, which must exceed ma20.
    if (FSignal != 1 && TurnedRed() && c - (c - o) / 3 > ma20) {
        FSignal_1 = 1;
        // Buys are drawn at the bar's low and sells at its high.
        PlotBuy(FPlot, FL->GetValue(FIndex), 2, kName, -1);
    } else if (FSignal == -1 || NotTurnedBlue()) {
        PlotNotSellBuy(FPlot, -1);
    } else if (o + (c - o) / 3 < ma20) {
        FSignal_1 = -1;
        PlotSell(FPlot, FH->GetValue(FIndex), 2, kName, -1);
    } else {
        PlotNotSellBuy(FPlot, -1);
    }
}

void TGreenBeeSignal::CalcVip2()
{
    // Without a kept direction, every red turn buys and every other bar that the not-blue test
    // does not catch sells.
    if (TurnedRed())
        PlotBuy(FPlot, FL->GetValue(FIndex), 2, kName, -1);
    else if (NotTurnedBlue())
        PlotNotSellBuy(FPlot, -1);
    else
        PlotSell(FPlot, FH->GetValue(FIndex), 2, kName, -1);
}
