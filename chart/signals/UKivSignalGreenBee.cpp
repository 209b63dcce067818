// "녹색꿀벌": marks where the monthly traffic light changes. On month charts
// every bar whose light turns red buys and every bar whose light turns blue
// sells. On day charts the light of the month to date (from the month
// aggregate) is compared with the colour the previous month ended with, and
// the marks, filtered by the 20-day average, alternate between buy and sell.
// The marks go to the system's own plot, named and labelled "녹색꿀벌".
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalFrame.h"

using namespace kivreg;

class TGreenBeeSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal)
    {
        return iPeriod == 1 || iPeriod == 3 || RefuseChart(Refusal, "일봉 월봉에서만 사용 가능합니다.");
    }

    void Reset() override
    {
        FPlot = FindPlot(kName);
        FUseMon = true;
        FUseWek = true;
        FMonColor = FOldMonColor = 0;
        FMonPos = 0;
        FHigh = FPeak = 0;
        FSignal = FSignal_1 = 0;
        TInterFunction::Reset();
    }

    void Execute(int Index) override
    {
        TSignalFunction::Execute(Index);
        if (FIsAdd) {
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

private:
    static constexpr const char* kName = "녹색꿀벌";
    // The mark plot of the registration, found in Reset.
    TPlotHandle FPlot;

    // Day charts need seven weeks in the week aggregate and the first bar
    // of the bar's month on the chart.
    void WeekData()
    {
        if (!FWekC || FWekC->Count() < 7) FError = true;
        MonthOpen(-1);
    }

    // Day charts: the light of the month to date; when a new month begins,
    // the colour the previous one ended with becomes the old colour.
    void DayMonthLight()
    {
        if (!FMonC || FMonC->Count() < 7) {
            FError = true;
            return;
        }
        const int month = FMonC->Count() - 1;
        if (month != FMonPos) {
            FMonPos = month;
            FOldMonColor = FMonColor;
        }
        FMonColor = LightMonthOfDays(FHigh, FPeak);
    }

    // Month charts: the light of the bar, against the bar before.
    void MonthLight()
    {
        if (FIndex <= 6) {
            FError = true;
            return;
        }
        if (FIsAdd) FOldMonColor = FMonColor;
        FMonColor = LightMonth(FHigh, FPeak);
    }

    bool TurnedRed() const { return FOldMonColor != clSignalRed && FMonColor == clSignalRed; }
    // The light did not just turn blue.
    bool NotTurnedBlue() const { return FOldMonColor == clSignalBlue || FMonColor != clSignalBlue; }

    // Day charts: a buy where the month turned red and two thirds of the
    // bar's body stand above the 20-day average, a sell where it turned blue
    // and two thirds stand below it; never twice the same direction.
    void CalcVip1()
    {
        FSignal_1 = 0;
        const double o = O(), c = C(), ma20 = Ma(FC, 20);
        if (FSignal != 1 && TurnedRed() && c - (c - o) / 3 > ma20) {
            FSignal_1 = 1;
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

    // Month charts: every turn of the light.
    void CalcVip2()
    {
        if (TurnedRed())
            PlotBuy(FPlot, FL->GetValue(FIndex), 2, kName, -1);
        else if (NotTurnedBlue())
            PlotNotSellBuy(FPlot, -1);
        else
            PlotSell(FPlot, FH->GetValue(FIndex), 2, kName, -1);
    }

    // The month light of the bar and the one it is compared with.
    TColor FMonColor = 0, FOldMonColor = 0;
    // Day charts: the index of the month last seen in the month aggregate.
    int FMonPos = 0;
    // The last monthly swing-high close (committed) and the one the bar
    // reveals.
    double FHigh = 0, FPeak = 0;
    // Day charts: the direction of the last mark (committed) and the bar's.
    int FSignal = 0, FSignal_1 = 0;
};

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
