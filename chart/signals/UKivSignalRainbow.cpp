/*
 * Runs the rainbow systems on day and minute charts. Compute gathers the averages with their edge,
 * twin and up-lower results, and also leaves the pending 20-bar candle state and the 60/240
 * results in members. Commit turns these into committed state when a new bar starts, and Rule
 * tests one numbered rule on one side. CalcVip1 keeps one position and marks the first rule that
 * holds, while CalcVip2 marks each rule as its own signal.
 */
#include "UKivSignalRainbow.h"

#include <algorithm>

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TRainBowSignal = MakeFunctionClass<::TRainBowSignal>("TRainBowSignal");
}  // namespace kivclass

namespace {
// Mark labels by rule number; index 0 is unused.
const char* const kLabels[9] = {"", "60-02", "60-01", "60-2", "20-4", "20-2", "20-3", "5", "2"};
// The attack system tries rule 7 first, then rules 1 to 6, then rule 8.
const int kAttackOrder[8] = {7, 1, 2, 3, 4, 5, 6, 8};
const int kSafeOrder[4] = {1, 2, 7, 8};
}  // namespace

void TRainBowSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    RegThreeModes(Item, "공격형레인보우", "레인보우 ");
}

void TRainBowSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("레인보우", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TRainBowSignal::Reset()
{
    FSignal1 = FPos1 = 0;
    std::fill(std::begin(FSignal_1), std::end(FSignal_1), 0);
    FBC20 = FOldBC20 = 0;
    FUpLow60240 = FOldMD60240 = FMD60240 = 0;
    FEnterPrice = FClearPrice = FClearPrice_1 = 0;
    TInterFunction::Reset();
}

TRainBowSignal::TValues TRainBowSignal::Compute()
{
    TValues v;
    const double c = C();
    v.MA5 = Ma(FC, 5);
    v.MA20 = Ma(FC, 20);
    v.MA60 = Ma(FC, 60);
    v.MA240 = Ma(FC, 240);
    v.E20 = MaEdge(FC, FIndex, 20, 0, 3);
    v.E60 = MaEdge(FC, FIndex, 60, 0, 3);
    v.D20 = EdgeDirection(v.E20);
    v.D60 = EdgeDirection(v.E60);
    v.TW = MaTwinEx(FC, FIndex, 60, 5, 3, 3, 0);
    v.UL5 = MaUpLowerEx(FC, FIndex, 20, 5, 2, 0, 0);
    v.UL60 = MaUpLowerEx(FC, FIndex, 60, 20, 2, 2, 0);
    FUpLow60240 = MaUpLowerEx(FC, FIndex, 240, 60, 2, 0, 0);
    v.UL240 = MaUpLowerEx(FC, FIndex, 240, 20, 2, 0, 0);
    // This result is pending: it reaches FMD60240 only through Commit on the next new bar.
    FOldMD60240 = MaMiddle(FC, FIndex, 60, 240, 1);
    FOldBC20 = CandleState(O(), c, v.MA20, FBC20);
    return v;
}

bool TRainBowSignal::Rule(int n, int Side, const TValues& V) const
{
    const double c = C();
    const bool up = Side == 1;
    // "above" in the direction of the side: a > b for a buy, a < b for a sell.
    auto over = [up](double a, double b) { return up ? a > b : a < b; };
    switch (n) {
    case 1:
        return V.TW == Side && V.UL5 == Side && over(c, V.MA5);
    case 2:
        return V.TW == Side && over(c, V.MA60);
    case 3:
        return FUpLow60240 == Side && over(c, V.MA60);
    case 4:
        return V.UL240 == Side && over(c, V.MA20) && over(V.MA20, V.MA60);
    case 5:
        return over(V.MA60, V.MA240) && over(c, V.MA20) &&
               ((up ? TurnsUp(V.E20) : TurnsDown(V.E20)) || FOldBC20 == (up ? 2 : 1));
    case 6:
        // Rule 6 waits more than two bars after the last rule-6 mark, whose bar Commit stores in
        // FPos1.
        return over(V.MA240, V.MA60) && V.UL60 == Side && over(c, V.MA20) && FIndex - FPos1 > 2;
    case 7:
        return V.UL5 == Side && over(c, V.MA5) && over(c, V.MA20) && over(V.MA60, V.MA5) &&
               (!FSafe || FMD60240 != 0);
    case 8:
        return FMD60240 != 0 && V.D20 == Side && V.D60 == Side && (up ? V.E20 == 8 || V.E60 == 8 : V.E20 == 4 || V.E60 == 4);
    default:
        return false;
    }
}

void TRainBowSignal::Commit()
{
    CommitCandle(FBC20, FOldBC20);
    // Order matters here. A nonzero middle result is kept, but a nonzero 60/240 up-lower result on
    // the same bar clears it, so a bar with both leaves 0.
    if (FOldMD60240 != 0) FMD60240 = FOldMD60240;
    if (FUpLow60240 != 0) FMD60240 = 0;
    if (FSignal_1[6] != 0) FPos1 = FIndex - 1;
}

void TRainBowSignal::CalcVip1()
{
    if (FIsAdd) {
        Commit();
        // The attack system takes every new mark as a new entry, also one
        // that adds to the position it already holds.
        if (FSignal_1[1] != 0 && (!FSafe || FSignal_1[1] != FSignal1)) {
            FSignal1 = FSignal_1[1];
            // The entry and clear prices both start at the close of the bar that marked.
            FEnterPrice = FClearPrice = PrevClose();
        }
        if (FClearPrice_1 != 0) FClearPrice = FClearPrice_1;
    }
    const TValues v = Compute();
    const double c = C();
    FSignal_1[1] = 0;
    FSignal_1[6] = 0;
    const int* order = FSafe ? kSafeOrder : kAttackOrder;
    const int count = FSafe ? 4 : 8;
    // Example: the attack system, long at 100 with a close of 98, may buy again since 100 > 98.
    // The safe system never adds to a position.
    const bool mayBuy = FSignal1 != 1 || (!FSafe && FEnterPrice > c);
    const bool maySell = FSignal1 != -1 || (!FSafe && FEnterPrice < c);
    // Buys are tried before sells. The first rule in order that holds marks and ends the search,
    // so one bar gives at most one mark.
    for (int side : {1, -1}) {
        if (side == 1 ? !mayBuy : !maySell) continue;
        for (int k = 0; k < count && FSignal_1[1] == 0; ++k) {
            const int n = order[k];
            if (!Rule(n, side, v)) continue;
            if (side == 1)
                Buy("레인보우", 0, kLabels[n]);
            else
                Sell("레인보우", 0, kLabels[n]);
            FSignal_1[1] = side;
            if (n == 6) FSignal_1[6] = side;
        }
        if (FSignal_1[1] != 0) break;
    }
    if (FSignal_1[1] == 0) NotSellBuy("레인보우", -1);

    if (Mode() != 1) return;
    // A short position clears again only below 99 % of its last clear price.
    const double shortLimit = FClearPrice == FEnterPrice ? FClearPrice : FClearPrice * 0.99;
    ExitMark(FSignal1, FSignal_1[1], FEnterPrice, FClearPrice, shortLimit, FClearPrice_1);
}

void TRainBowSignal::CalcVip2()
{
    if (FIsAdd) Commit();
    const TValues v = Compute();
    std::fill(std::begin(FSignal_1), std::end(FSignal_1), 0);
    const int* order = FSafe ? kSafeOrder : kAttackOrder;
    const int count = FSafe ? 4 : 8;
    for (int side : {1, -1})
        for (int k = 0; k < count; ++k) {
            // The attack system tests its rules in number order here; the safe system tests its
            // four rules.
            const int n = FSafe ? order[k] : k + 1;
            if (!Rule(n, side, v)) continue;
            const std::string name = "레인보우" + std::to_string(n);
            if (side == 1)
                Buy(name, 0, kLabels[n]);
            else
                Sell(name, 0, kLabels[n]);
            FSignal_1[n] = side;
        }
    // Every rule without a mark on this bar gets NotSellBuy, including rules the safe system never
    // tests.
    for (int n = 1; n <= 8; ++n)
        if (FSignal_1[n] == 0) NotSellBuy("레인보우" + std::to_string(n), -1);
}
