/*
 * Registers "BasicOne" and runs the trend entries on the 30-minute closes. It marks only where the
 * close stands against the 20- and 60-bucket averages of those closes.
 */
#include "UKivSignalBasicOne.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TBasicOneSignal = MakeFunctionClass<::TBasicOneSignal>("TBasicOneSignal");
}  // namespace kivclass

void TBasicOneSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "BasicOne", ctSignal, csCandle, true);
}

void TBasicOneSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("BasicOne", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TBasicOneSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (Index < 61) {
        FError = true;
        return;
    }
    CommitTrend();
    // Without 30-minute closes start is -1, and fewer than 61 buckets also set the error flag,
    // because the 60-bucket average needs them.
    const int start = FMinC ? FMinC->Count() - 1 : -1;
    if (start < 60) {
        FError = true;
        return;
    }
    const double c = C();
    const double m20 = Ma(FMinC, start, 20), m60 = Ma(FMinC, start, 60);
    SetTrend30(Trend(FMinC, start, c));
    const double ma20 = Ma(FC, 20), ma60 = Ma(FC, 60), ma240 = Ma(FC, 240);
    const int bc = GuardedCandle(ma20);
    // Cleared before TrendEntry, which can set it to 1 or -1 for this bar.
    FSignal1_1 = 0;
    TrendEntry(bc, ma60, ma240);
    // The position changes whether or not a mark is drawn.
    const std::string label = PriceText();
    // Buy when m20 is above m60 and the close lies between them; sell when the close is above
    // both.
    SubSignal("BasicOne", 0, label, label, FSignal1_1 == 1 && m20 > m60 && c < m20 && c > m60,
              FSignal1_1 == -1 && c > m20 && c > m60);
}
