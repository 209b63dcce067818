// "추세전환": the month's candle crossing its 6-month average. On day
// charts the month grows day by day from the monthly aggregate; on month
// charts the bars are the months. The marks go to the system's own plot.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalFrame.h"

using namespace kivreg;
using namespace signalrule;

class TMBCSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override
    {
        FPlot = FindPlot("추세전환");
        FUseMon = true;
        FSignal = FSignal_1 = FBC6 = FOldBC6 = 0;
        TInterFunction::Reset();
    }

    void Execute(int Index) override
    {
        TSignalFunction::Execute(Index);
        switch (Period()) {
        case 1:
            CalcVip1();
            break;
        case 3:
            CalcVip2();
            break;
        default:
            if (Index < 40) FError = true;
            break;
        }
    }

private:
    // The mark plot of the registration, found in Reset.
    TPlotHandle FPlot;
    void Commit()
    {
        if (!FIsAdd) return;
        CommitPair(FSignal, FSignal_1);
        CommitCandle(FBC6, FOldBC6);
    }
    // The month's candle against its 6-month average, on day charts.
    void CalcVip1()
    {
        Commit();
        if (!FMonC || FMonC->Count() < 7) {
            FError = true;
            return;
        }
        const int last = FMonC->Count() - 1;
        const double m6 = Ma(FMonC, last, 6);
        MaUpDown(FC, FIndex, 20);  // keeps the first bars of the chart silent
        FOldBC6 = CandleState(FMonO->GetValue(last), FMonC->GetValue(last), m6, FBC6);
        Marks();
    }
    // Month charts: the bar's candle against the 6-bar average.
    void CalcVip2()
    {
        Commit();
        if (FIndex < 20) {
            FError = true;
            return;
        }
        FOldBC6 = CandleState(O(), C(), Ma(FC, 6), FBC6);
        Marks();
    }
    void Marks()
    {
        if (FOldBC6 == 2) {
            FSignal_1 = 1;
            PlotBuy(FPlot, FL->GetValue(FIndex), 2, "매수", -1);
        } else if (FOldBC6 == 1) {
            FSignal_1 = -1;
            PlotSell(FPlot, FH->GetValue(FIndex), 2, "매도", -1);
        } else {
            FSignal_1 = 0;
            PlotNotSellBuy(FPlot, -1);
        }
    }

    int FSignal = 0, FSignal_1 = 0, FBC6 = 0, FOldBC6 = 0;
};

namespace kivclass {
extern const TFunctionClassInfo TMBCSignal = MakeFunctionClass<::TMBCSignal>("TMBCSignal");
}  // namespace kivclass

void TMBCSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "추세전환", ctSignal, csCandle, true);
}

void TMBCSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("추세전환", "SELLBUY", 1), {ltStrategy, ltMode});
}
