/*
 * Implements "3중2필" and its attack variant. Compute gathers the bar's averages, turns and
 * directions; Candidate picks a direction from the turns; PriceFilter checks it against the close
 * and the 30-minute trend; AttackEntry may add an early entry. CalcVip1 keeps one position,
 * committing the pending signal, the clear prices, the 20-bar direction and the candle state on
 * each new bar. CalcVip2 instead remembers each kind of mark with its bar and spaces repeats of
 * it. Compute must run after the commits, because it writes the pending direction and candle
 * state.
 */
#include "UKivSignalTriple.h"

#include <cmath>

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TTripleSignal = MakeFunctionClass<::TTripleSignal>("TTripleSignal");
}  // namespace kivclass

void TTripleSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    RegThreeModes(Item, "3중2필", "3중2필 ");
}

void TTripleSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("삼중", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TTripleSignal::Reset()
{
    // FUseMin is always set here, whatever the constructor was given.
    FUseMin = true;
    FBC20 = FOldBC20 = 0;
    FSignal2 = FSignal2_1 = FSignal3 = FSignal3_1 = FSignal4 = FSignal4_1 = 0;
    FPos2 = FPos3 = FPos4 = 0;
    FMa20UD = FMa20UD_1 = FMa20UDCnt = 0;
    FEnterPrice = FClearPrice1 = FClearPrice1_1 = FClearPrice2 = FClearPrice2_1 = 0;
    TInterFunction::Reset();
}

void TTripleSignal::CommitDirection()
{
    // A zero pending direction never replaces the committed one. A new direction restarts the run
    // count at 1, and the same direction extends it.
    if (FMa20UD_1 != 0 && FMa20UD_1 != FMa20UD) {
        FMa20UD = FMa20UD_1;
        FMa20UDCnt = 1;
    } else {
        ++FMa20UDCnt;
    }
}

TTripleSignal::TValues TTripleSignal::Compute()
{
    TValues v;
    const double c = C();
    v.S30 = Trend30(c);
    v.E20 = MaEdge(FC, FIndex, 20, 3, 3);
    v.E60 = MaEdge(FC, FIndex, 60, 3, 3);
    v.E240 = MaEdge(FC, FIndex, 240, 0, 3);
    v.W60 = MaWave(FC, FIndex, 60);
    v.MA20 = Ma(FC, 20);
    v.MA60 = Ma(FC, 60);
    v.MA240 = Ma(FC, 240);
    v.T20 = IsTurn(v.E20);
    v.T60 = IsTurn(v.E60);
    v.T240 = IsTurn(v.E240);
    v.D20 = EdgeDirection(v.E20);
    v.D60 = EdgeDirection(v.E60);
    v.D240 = EdgeDirection(v.E240);
    // The bar's 20-bar direction waits here for CommitDirection on the next new bar.
    FMa20UD_1 = v.D20;
    FOldBC20 = CandleState(O(), c, v.MA20, FBC20);
    // N is the length of the run this bar would extend. For example, a committed direction equal
    // to D20 with a count of 4 gives 5; a different direction gives 1.
    v.N = FMa20UD == v.D20 ? FMa20UDCnt + 1 : 1;
    return v;
}

int TTripleSignal::Candidate(const TValues& V, bool Stated, bool& Strong) const
{
    Strong = false;
    // Modes "1" and "2" look only for a direction other than the position's.
    if (Stated && V.D20 == FSignal2) return 0;
    const bool order = (V.D20 == 1 && V.MA60 > V.MA240) || (V.D20 == -1 && V.MA60 < V.MA240);
    // The strong case needs a turn of any of the three averages, a run shorter than ten bars, and
    // all three directions agreeing.
    if ((V.T20 || V.T60 || V.T240) && V.N < 10 && V.D60 == V.D20 && V.D60 == V.D240) {
        Strong = true;
        return V.D20;
    }
    if ((V.T20 || V.T60) && V.D60 == V.D20) return V.D20;
    // Agreement of the 20 and 240 also needs the 60 and 240 averages ordered in that direction.
    // For example, D20 of 1 needs MA60 above MA240.
    if ((V.T20 || V.T240) && V.D240 == V.D20 && order) return V.D20;
    return 0;
}

int TTripleSignal::PriceFilter(const TValues& V, int G, bool& Strong) const
{
    const double c = C();
    // A buy below MA20 is dropped. Between MA20 and MA60 it survives only with the 30-minute trend
    // up, and it then loses its strength. Sells mirror this.
    if (G == 1) {
        if (c < V.MA20) return 0;
        if (c < V.MA60) {
            if (V.S30 != 1) return 0;
            Strong = false;
        }
    } else if (G == -1) {
        if (c > V.MA20) return 0;
        if (c > V.MA60) {
            if (V.S30 != -1) return 0;
            Strong = false;
        }
    }
    return G;
}

int TTripleSignal::AttackEntry(const TValues& V) const
{
    const double c = C();
    // The attack buy needs the 240-bar average rising, plus either the bar's candle state bullish
    // (2) or a 20-bar upturn with the close above MA20. It never fires while long.
    if (FSignal2 != 1 && V.D240 == 1 && (FOldBC20 == 2 || (TurnsUp(V.E20) && c > V.MA20))) return 1;
    if (FSignal2 != -1 && V.D240 == -1 && (FOldBC20 == 1 || (TurnsDown(V.E20) && c < V.MA20))) return -1;
    return 0;
}

void TTripleSignal::CalcVip1()
{
    if (FIsAdd) {
        if (FClearPrice1_1 != 0) FClearPrice1 = FClearPrice1_1;
        if (FClearPrice2_1 != 0) FClearPrice2 = FClearPrice2_1;
        // A changed position resets the entry price and both clear prices to the previous close,
        // overriding the pending clear prices committed just above.
        if (CommitPair(FSignal2, FSignal2_1)) FEnterPrice = FClearPrice1 = FClearPrice2 = PrevClose();
        CommitDirection();
        CommitCandle(FBC20, FOldBC20);
    }
    const TValues v = Compute();
    const double c = C(), o = O();
    bool strong = false;
    int g = PriceFilter(v, Candidate(v, true, strong), strong);
    bool attack = false;
    // The attack entry is tried only when the regular rules give nothing, so a regular entry takes
    // precedence.
    if (FAttack && g == 0) {
        g = AttackEntry(v);
        attack = g != 0;
    }
    // A label gains "G" when the close stands at least 0.5 away from MA20, in price units.
    const std::string x = std::fabs(c - v.MA20) >= 0.5 ? "G" : "";

    // Pending signals are cleared on each run, so only what this bar sets is committed on the next
    // new bar.
    FSignal2_1 = FSignal3_1 = FSignal4_1 = 0;
    const char* kind = attack ? "(공)" : strong ? "(3)" : "(2)";
    if (g == 1) {
        Buy("3", 0, std::string("매수") + kind + x);
        FSignal2_1 = 1;
    } else if (g == -1) {
        Sell("3", 0, std::string("매도") + kind + x);
        FSignal2_1 = -1;
    } else {
        NotSellBuy("3", -1);
    }

    // The cluster entry "뭉" is skipped when "3" already went the same way. When it fires, it also
    // sets the pending position, overriding an opposite one from "3".
    if (FSignal2 != 1 && g != 1 && v.MA60 > v.MA240 && v.W60 == 8 && c > v.MA60) {
        Buy("뭉", 0, "매수(뭉)" + x);
        FSignal2_1 = 1;
    } else if (FSignal2 != -1 && g != -1 && v.MA60 < v.MA240 && v.W60 == 4 && c < v.MA60) {
        Sell("뭉", 0, "매도(뭉)" + x);
        FSignal2_1 = -1;
    } else {
        NotSellBuy("뭉", -1);
    }

    // Clear marks are handled only when Mode() answers 1.
    if (Mode() != 1) return;
    FClearPrice1_1 = FClearPrice2_1 = 0;
    // A clear needs a committed long in profit (entry below the close) and no new entry on this
    // bar.
    if (FEnterPrice < c && FSignal2_1 == 0 && FSignal2 == 1) {
        // A bearish candle state above the first clear price only moves it;
        // the bar's clear mark stays as an earlier update left it.
        if (FOldBC20 == 1 && c > FClearPrice1) {
            FClearPrice1_1 = c;
        } else if (c < o && c > FClearPrice2) {
            Sell("청산", 9, "");
            FClearPrice2_1 = c;
        } else {
            NotSellBuy("청산", -1);
        }
    } else if (FEnterPrice > c && FSignal2_1 == 0 && FSignal2 == -1) {
        if (FOldBC20 == 2 && c < FClearPrice1) {
            FClearPrice1_1 = c;
        } else if (c > o && c < FClearPrice2) {
            Buy("청산", 9, "");
            FClearPrice2_1 = c;
        } else {
            NotSellBuy("청산", -1);
        }
    } else {
        NotSellBuy("청산", -1);
    }
}

void TTripleSignal::CalcVip2()
{
    if (FIsAdd) {
        // Every mark of a kind is remembered with its bar, repeated or not.
        if (FSignal2_1 != 0) FSignal2 = FSignal2_1, FPos2 = FIndex - 1;
        if (FSignal3_1 != 0) FSignal3 = FSignal3_1, FPos3 = FIndex - 1;
        // Attack marks are remembered only in the attack system.
        if (FAttack && FSignal4_1 != 0) FSignal4 = FSignal4_1, FPos4 = FIndex - 1;
        CommitDirection();
    }
    const TValues v = Compute();
    const double c = C();
    bool strong = false;
    int g = PriceFilter(v, Candidate(v, false, strong), strong);
    // The same kind of mark in the same direction again only from the
    // fourth bar on.
    if (strong && g == FSignal3 && FIndex - FPos3 < 4) {
        // For example, FPos3 of 9 with FIndex 12 gives 3, so the repeat is dropped; at bar 13 it
        // passes.
        g = 0;
        strong = false;
    } else if (!strong && g == FSignal2 && FIndex - FPos2 < 4) {
        g = 0;
    }
    bool attack = false;
    if (FAttack) {
        const int a = AttackEntry(v);
        // An attack entry overrides the regular direction, even an opposite one, and is not
        // spaced.
        if (a != 0) g = a, attack = true;
    }
    const std::string x = std::fabs(c - v.MA20) >= 0.5 ? "G" : "";

    FSignal2_1 = FSignal3_1 = FSignal4_1 = 0;
    if (g != 0) {
        const bool buy = g == 1;
        const std::string side = buy ? "매수" : "매도";
        auto mark = [&](const char* name, const std::string& label) {
            if (buy)
                Buy(name, 0, label);
            else
                Sell(name, 0, label);
        };
        // "공" and "2" or "3" may mark the same bar. The attack mark is removed when the direction
        // came from the regular rules.
        if (FAttack) {
            if (attack) {
                mark("공", side + "(공)" + x);
                FSignal4_1 = g;
            } else {
                NotSellBuy("공", -1);
            }
        }
        // A strong entry removes any "2" mark of the bar and a plain one removes any "3", so a bar
        // carries at most one of the two.
        if (strong) {
            NotSellBuy("2", -1);
            mark("3", side + "(3)" + x);
            FSignal3_1 = g;
        } else {
            NotSellBuy("3", -1);
            mark("2", side + "(2)" + x);
            FSignal2_1 = g;
        }
    } else {
        NotSellBuy("2", -1);
        NotSellBuy("3", -1);
    }

    // In this method the cluster mark ignores the remembered signals and is itself not remembered.
    if (v.MA60 > v.MA240 && v.W60 == 8 && c > v.MA60)
        Buy("뭉", 0, "매수(뭉)" + x);
    else if (v.MA60 < v.MA240 && v.W60 == 4 && c < v.MA60)
        Sell("뭉", 0, "매도(뭉)" + x);
    else
        NotSellBuy("뭉", -1);
}
