/*
 * Registers "오강제" with two modes and computes four sub-signals per bar. Execute passes Mode() != 1
 * as Stated, so the first mode keeps a position per sub-signal and the second marks every bar that
 * meets its rule. When Stated and FIsAdd are both set, Calc commits each sub-signal's pending
 * state. It then evaluates the four buy and sell rules and stores each SubSignal result as
 * pending.
 */
#include "UKivSignalFiveForce.h"

#include <algorithm>

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TFiveForceSignal = MakeFunctionClass<::TFiveForceSignal>("TFiveForceSignal");
}  // namespace kivclass

void TFiveForceSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "오강제", ctSignal, csCandle, true);
    Item.AddMode("1", "오강제 1번 신호");
    Item.AddMode("2", "오강제 2번 신호");
}

void TFiveForceSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("오강제", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TFiveForceSignal::Reset()
{
    std::fill(std::begin(FSignal), std::end(FSignal), 0);
    std::fill(std::begin(FSignal_1), std::end(FSignal_1), 0);
    TInterFunction::Reset();
}

void TFiveForceSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    Calc(Mode() != 1);
}

void TFiveForceSignal::Calc(bool Stated)
{
    // In the unstated mode FSignal is never committed and stays at its reset zero.
    if (Stated && FIsAdd)
        for (int k = 0; k < 4; ++k) CommitPair(FSignal[k], FSignal_1[k]);
    const double c = C();
    const double ma5 = Ma(FC, 5), ma20 = Ma(FC, 20), ma60 = Ma(FC, 60);
    // The turn of the 5-bar average against the 20, and of the 20 against the 60, both use
    // parameter 2.
    const int u5 = MaUpLowerEx(FC, FIndex, 20, 5, 2, 0, 0);
    const int u20 = MaUpLowerEx(FC, FIndex, 60, 20, 2, 0, 0);
    // Double bottoms (1) and tops (-1) of the 20- and 60-bar averages.
    const int t20 = MaTwin(FC, FIndex, 20, 5, 3, 3, 0);
    const int t60 = MaTwin(FC, FIndex, 60, 5, 3, 3, 0);
    const bool rising = ma5 > ma20 && ma20 > ma60;
    const bool falling = ma5 < ma20 && ma20 < ma60;
    // The first two rules also need the averages stacked in the direction of the trade. The last
    // two need only the close beyond the average that turned.
    const bool buy[4] = {u5 == 1 && rising && c > ma5, u20 == 1 && rising && c > ma20, t20 == 1 && c > ma20,
                         t60 == 1 && c > ma60};
    const bool sell[4] = {u5 == -1 && falling && c < ma5, u20 == -1 && falling && c < ma20, t20 == -1 && c < ma20,
                          t60 == -1 && c < ma60};
    for (int k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k + 1);
        // Example: k = 2 gives "5강3" with labels "매수3"/"매도3" and image 10.
        const int image = k < 2 ? 0 : 10;
        // Only the stated call passes the committed state FSignal[k] to SubSignal.
        const int state = Stated ? SubSignal("5강" + n, image, "매수" + n, "매도" + n, buy[k], sell[k], FSignal[k])
                                 : SubSignal("5강" + n, image, "매수" + n, "매도" + n, buy[k], sell[k]);
        FSignal_1[k] = state;
    }
}
