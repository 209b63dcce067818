/*
 * Registers the "배기" signal and tests its five kinds on every bar. Compute reads the 20-, 60- and
 * 240-bar averages, the 30-minute trend, the 20-bar candle state and the edge, lower and twin
 * readings, and fills one buy test and one sell test per kind. CalcVip1 keeps a single position:
 * on each new bar FSignal takes over the previous bar's FOldSignal, and only the side opposite the
 * position is tested. CalcVip2 marks the kinds independently, holding 추3 back until more than
 * three bars have passed since the last committed 추3.
 */
#include "UKivSignalArrayGrad.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TArrayGradSignal = MakeFunctionClass<::TArrayGradSignal>("TArrayGradSignal");
}  // namespace kivclass

namespace {
// The fifth kind has no fixed name; CalcVip1 uses "쌍봉" or "쌍바닥" depending on the side.
const char* const kKinds[5] = {"추1", "추2", "추3", "추4", nullptr};
}

void TArrayGradSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    RegThreeModes(Item, "배기", "");
}

void TArrayGradSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("배기", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TArrayGradSignal::Reset()
{
    FUseMin = true;
    FSignal = FOldSignal = FSignal3 = FOldSignal3 = FPos3 = 0;
    FBC20 = FOldBC20 = 0;
    FEnterPrice = FClearPrice = FClearPrice_1 = 0;
    TInterFunction::Reset();
}

TArrayGradSignal::TTests TArrayGradSignal::Compute()
{
    const double c = C();
    const double ma20 = Ma(FC, 20), ma60 = Ma(FC, 60), ma240 = Ma(FC, 240);
    const int s30 = Trend30(c);
    // The candle state of this bar is stored in FOldBC20; FBC20 changes only when CalcVip1 or
    // CalcVip2 commit it on a new bar.
    FOldBC20 = CandleState(O(), c, ma20, FBC20);
    const int e = MaEdge(FC, FIndex, 20, 0, 3);
    const int u = EdgeDirection(e);
    const int l = MaUpLowerEx(FC, FIndex, 60, 20, 3, 0, 0);
    const int t = MaTwin(FC, FIndex, 20, 3, 3, 3, 0);

    TTests r;
    // 추1 needs the 60 above the 240 and the 30-minute trend up; 추2 needs the same arrangement
    // without that trend.
    r.Buy[0] = ma60 > ma240 && s30 == 1 && c > ma20 && ((FOldBC20 == 2 && u == -1) || e == 2 || e == 8);
    r.Buy[1] = ma60 > ma240 && s30 != 1 && c > ma20 && TurnsUp(e);
    r.Buy[2] = l == 1 && c > ma20;
    r.Buy[3] = c > ma20 && ((ma20 > ma240 && (TurnsUp(e) || FOldBC20 == 2)) || (ma20 < ma240 && t == 1));
    r.Buy[4] = t == 1 && c > ma20;
    r.Sell[0] = ma60 < ma240 && s30 == -1 && c < ma20 && ((FOldBC20 == 1 && u == 1) || e == 4 || e == 6);
    r.Sell[1] = ma60 < ma240 && s30 != -1 && c < ma20 && TurnsDown(e);
    r.Sell[2] = l == -1 && c < ma20;
    r.Sell[3] = c < ma20 && ((ma20 < ma240 && (TurnsDown(e) || FOldBC20 == 1)) || (ma20 > ma240 && t == -1));
    r.Sell[4] = t == -1 && c < ma20;
    return r;
}

void TArrayGradSignal::CalcVip1()
{
    // On a new bar the previous bar's pending states are committed before Compute runs; a tick
    // within the same bar recomputes against the same committed values.
    if (FIsAdd) {
        CommitCandle(FBC20, FOldBC20);
        if (FClearPrice_1 != 0) FClearPrice = FClearPrice_1;
        // When CommitPair returns true, both the entry price and the clear price start from the
        // previous close.
        if (CommitPair(FSignal, FOldSignal)) FEnterPrice = FClearPrice = PrevClose();
    }
    const TTests tests = Compute();
    // Cleared on every pass, so a tick that no longer meets any test withdraws the pending mark.
    FOldSignal = 0;
    const bool sell = FSignal == 1;  // long: look for the way out; else for a way in
    const bool* side = sell ? tests.Sell : tests.Buy;
    // The first kind that passes wins: if 추2 and 추4 both hold, the mark is "매수(추2)".
    for (int k = 0; k < 5; ++k) {
        if (!side[k]) continue;
        const std::string kind = kKinds[k] ? kKinds[k] : (sell ? "쌍봉" : "쌍바닥");
        if (sell) {
            Sell("배기", 0, "매도(" + kind + ")");
            FOldSignal = -1;
        } else {
            Buy("배기", 0, "매수(" + kind + ")");
            FOldSignal = 1;
        }
        break;
    }
    if (FOldSignal == 0) NotSellBuy("배기", -1);
    if (Mode() == 1) ExitMark(FSignal, FOldSignal, FEnterPrice, FClearPrice, FClearPrice, FClearPrice_1);
}

void TArrayGradSignal::CalcVip2()
{
    if (FIsAdd) {
        CommitCandle(FBC20, FOldBC20);
        // A pending 추3 committed on a new bar is recorded at FIndex - 1, the bar on which it was
        // given.
        if (FOldSignal3 != 0) FSignal3 = FOldSignal3, FPos3 = FIndex - 1;
    }
    const TTests tests = Compute();
    FOldSignal = FOldSignal3 = 0;
    bool given[5] = {};
    // With FPos3 = 10, third is false up to FIndex 13 and true from 14 on.
    const bool third = FPos3 + 3 < FIndex;
    static const char* const names[5] = {"배기1", "배기2", "배기3", "배기4", "배기5"};
    static const char* const buyLabels[5] = {"매수(추1)", "매수(추2)", "매수(추3)", "매수(추4)", "매수(쌍바닥)"};
    static const char* const sellLabels[5] = {"매도(추1)", "매도(추2)", "매도(추3)", "매도(추4)", "매도(쌍봉)"};
    for (int k = 0; k < 5; ++k) {
        if (!tests.Buy[k] || (k == 2 && !third)) continue;
        Buy(names[k], 0, buyLabels[k]);
        given[k] = true;
        if (k == 2) FOldSignal3 = 1;
    }
    // 추1, 추2 and 추3 of the sell side exclude each other in that order.
    int first = -1;
    if (tests.Sell[0])
        first = 0;
    else if (tests.Sell[1])
        first = 1;
    else if (tests.Sell[2] && third)
        first = 2;
    for (int k = 0; k < 5; ++k) {
        // The first three sell kinds mark only the one chosen above; 추4 and 쌍봉 mark on their own
        // tests.
        if (k < 3 ? k != first : !tests.Sell[k]) continue;
        Sell(names[k], 0, sellLabels[k]);
        given[k] = true;
        if (k == 2) FOldSignal3 = -1;
    }
    // Each kind left without a mark on this pass has its plot cleared.
    for (int k = 0; k < 5; ++k)
        if (!given[k]) NotSellBuy(names[k], -1);
}
