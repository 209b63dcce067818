// "GlobalTwo": the trend entries on the side of the 1380-bar average.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalGlobalTwo.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TGlobalTwoSignal = MakeFunctionClass<::TGlobalTwoSignal>("TGlobalTwoSignal");
}  // namespace kivclass

void TGlobalTwoSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "GlobalTwo", ctSignal, csCandle, true);
    Item.AddMode("1", "GlobalTwo 1번 신호");
    Item.AddMode("2", "GlobalTwo 2번 신호");
    Item.AddMode("3", "GlobalTwo 3번 신호");
}

void TGlobalTwoSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("GlobalTwo", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TGlobalTwoSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (!IntradayBar(Index)) return;
    // The system judges nothing, and keeps nothing, before bar 1830.
    if (Index <= 1829) {
        // Even CommitTrend is skipped on these bars, so state starts building at bar 1830.
        FError = true;
        return;
    }
    CommitTrend();
    const double c = C();
    const double ma5 = Ma(FC, 5), ma60 = Ma(FC, 60), ma240 = Ma(FC, 240), ma1380 = Ma(FC, 1380);
    FSignal1_1 = FSignal2_1 = 0;
    TrendState30();
    GuardedCandle(Ma(FC, 20));
    // Longs need the close above ma1380 and shorts below it; a close exactly on it allows neither.
    TrendEntry(FOldBC20, ma60, ma240, c > ma1380, c < ma1380);
    EntryMark("GlobalTwo", 0, "G2I");

    const int mode = Mode();
    // Mode() value 2 only: GlobalTwo2 needs, per direction, the 30-minute trend of the bar before,
    // a turn of the 20- or 30-bar average from MaUpLowerEx, and the close beyond both the 1380-
    // and 5-bar averages.
    if (mode == 2) {
        const int j = MaUpLowerEx(FC, FIndex, 20, 5, 2, 0, 0), k = MaUpLowerEx(FC, FIndex, 30, 5, 2, 0, 0);
        SubSignal("GlobalTwo2", 1, "G2P", "G2P", c > ma1380 && FMa30Signal_1 == 1 && (j == 1 || k == 1) && c > ma5,
                  c < ma1380 && FMa30Signal_1 == -1 && (j == -1 || k == -1) && c < ma5);
    }
    // Mode values 1 and 2 add the exit marks.
    if (mode == 1 || mode == 2) TrendExit();
}
