/*
 * Registers "중간진입" and tests three buy patterns on each bar, using the 4-, 5-, 20- and 60-bar
 * averages of the close taken at the bar and up to three bars back. StartBar restores the last
 * matched bar on a repeated execution, so an earlier update of the same bar cannot block itself. A
 * match records the bar even when confirm fails and no buy is given.
 */
#include "UKivSignalMidEntry.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TMidEntrySignal = MakeFunctionClass<::TMidEntrySignal>("TMidEntrySignal");
}  // namespace kivclass

void TMidEntrySignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "중간진입", ctSignal, csCandle, true);
}

void TMidEntrySignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("중간진입", "SELLBUY", 1), {ltStrategy});
}

void TMidEntrySignal::Execute(int Index)
{
    if (!StartBar(Index, {"중간진입"})) return;
    int& lastMatch = FState;
    const int i = FIndex;
    // a(n, k) is the n-bar average of the close k bars back, so a(5, 3) is the 5-bar average three
    // bars before the current one.
    auto a = [&](int n, int k) { return Ma(FC, i - k, n); };
    const double c = C(), o = O();
    const double a60 = a(60, 0), a20 = a(20, 0), a20p = a(20, 1), a20pp = a(20, 2);
    const double a5 = a(5, 0), a5p = a(5, 1), a5pp = a(5, 2), a5ppp = a(5, 3);
    const double a4 = a(4, 0), a4p = a(4, 1), a4pp = a(4, 2);
    // The open of the latest month in the aggregate; confirm needs the close above it.
    const double mo = FMonO->GetValue(FMonO->Count() - 1);

    const bool shortTurn = (a5 > a5p && a5p < a5pp) || (a4 > a4p && a4p < a4pp);
    const bool fallingFive = a5p < a5pp && a5pp < a5ppp;
    const bool confirm = (c >= a5 || a4 >= a4p) && c > mo;
    // A pattern counts only two bars after the last one matched.
    auto fresh = [&] { return lastMatch + 1 < i; };

    if (a20 < a60 && a60 < a5 && shortTurn && a5 < c && fallingFive && fresh() && c > o) {
        lastMatch = i;
        if (confirm) Buy("중간진입", 0, "");
    }
    if (a20 > a60 && a5 < a20 && shortTurn && a5 < c && fallingFive && fresh() && c > o) {
        lastMatch = i;
        if (confirm) Buy("중간진입", 0, "");
    }
    // Either a trough of the 20-bar average with the close above it, or a peak followed by a
    // bullish candle that opens above the average.
    const bool turn20 = (a20 > a20p && a20p < a20pp && c > a20) || (a20 < a20p && a20p > a20pp && a20 < o && c > o);
    if (a20 > a60 && turn20 && fallingFive && fresh() && c > o) {
        lastMatch = i;
        // The third pattern also needs a golden cross within the last 50 bars; -1 means none was
        // found, and it fails r >= 0.
        const int r = BarsSinceGoldenCross(51);
        if (r >= 0 && r < 50 && confirm) Buy("중간진입", 0, "");
    }
}

int TMidEntrySignal::BarsSinceGoldenCross(int Depth)
{
    // Scans from the current bar back Depth bars inclusive. With FIndex 100 and Depth 51, t runs
    // from 100 down to 49, and a cross at t = 97 returns 3.
    for (int t = FIndex; t >= FIndex - Depth; --t)
        if (Ma(FC, t - 1, 20) < Ma(FC, t - 1, 60) && Ma(FC, t, 20) > Ma(FC, t, 60)) return FIndex - t;
    return -1;
}
