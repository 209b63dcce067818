// "Global30": the position of the crossing candle and the 20-bar trend with
// its pullback add-ons.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalGlobal30.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TGlobal30Signal = MakeFunctionClass<::TGlobal30Signal>("TGlobal30Signal");
}  // namespace kivclass

void TGlobal30Signal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "Global30", ctSignal, csCandle, true);
    Item.AddMode("1", "Global30 1번 신호");
    Item.AddMode("2", "Global30 2번 신호");
}

void TGlobal30Signal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("G30", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TGlobal30Signal::Reset()
{
    FMa30Before = 0;
    TTrendSignal::Reset();
}

void TGlobal30Signal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (!IntradayBar(Index)) return;
    if (FIsAdd) {
        signalrule::CommitPair(FSignal2, FSignal2_1);
        // A new position drops an add-on state that points the other way.
        if (CommitTrend() && FSignal2 != FSignal1) FSignal2 = 0;
        FMa30Before = FMa30Signal_1;
    }
    const double c = C();
    // On a 30-minute chart the chart's own bars are the 30-minute closes.
    const int trend = Step() == 30 ? Trend(FC, FIndex, c) : Trend30(c);
    SetTrend30(trend != 0 ? trend : FMa30Before);

    const double ma5 = Ma(FC, 5), ma20 = Ma(FC, 20);
    const int t = MaUpDown(FC, FIndex, 20), h = MaUpLowerEx(FC, FIndex, 30, 5, 2, 0, 0);
    // The 20-bar trend: 2 rising with the close above the average, 1 falling
    // with the close below it.
    const int tp20 = t == 1 && c > ma20 ? 2 : t == -1 && c < ma20 ? 1 : 0;
    const int bc = GuardedCandle(ma20);
    const std::string label = CloseLabel(6, true);
    FSignal1_1 = SubSignal("G30", 0, label, label, bc == 2 || tp20 == 2, bc == 1 || tp20 == 1, FSignal1);

    FSignal2_1 = 0;
    if (Mode() == 1) {
        const bool up = (h == 1 && c > ma5) || (FMa30Signal != 1 && FN30 == 1);
        const bool down = (h == -1 && c < ma5) || (FMa30Signal != -1 && FN30 == -1);
        FSignal2_1 = SubSignal("G30P", 1, "P", "P", FSignal1 == 1 && FSignal2 != 1 && up,
                               FSignal1 == -1 && FSignal2 != -1 && down);
    }
}
