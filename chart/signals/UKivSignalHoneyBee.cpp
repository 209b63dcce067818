/*
 * Drives the honey-bee cycle for one daily bar. Execute returns the rule state to where the bars
 * before left it, StartMonth resets the month counters on a new month, and RunRules raises the
 * events in a fixed order. For each event, Fire walks the subclass table and Enter applies the
 * side effects of the state it reaches, including the only buy mark. The rule checks are virtual,
 * so subclasses can replace them.
 */
#include "UKivSignalHoneyBee.h"

using namespace honeybee;

bool THoneyBeeSignal::CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal)
{
    // Only period 1 passes; any other period fills Refusal and returns what RefuseChart gives.
    return iPeriod == 1 || RefuseChart(Refusal, "일봉에서만 사용 가능합니다.");
}

void THoneyBeeSignal::Reset()
{
    // The rules read the month aggregate (FMonO, FMonC) and the week aggregate (FWekC), so both
    // are switched on before the base Reset.
    FUseMon = true;
    FUseWek = true;
    // Both copies start Armed with empty records, so the first buy rule that holds can buy without
    // an earlier sell setup; Month 0 makes the first bar start a month.
    FRule = FRuleAtStart = TRuleState();
    TInterFunction::Reset();
}

void THoneyBeeSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (!FQuoteValue) return;
    // A real-time update of the bar judges it again from the state the
    // bars before it left, so an arming or a buy it no longer supports goes.
    RestartBar(FRule, FRuleAtStart, {"꿀벌", "공격형 꿀벌"});
    // StartMonth runs before the period and history checks, so the month and its reference close
    // are followed even on bars that stop early.
    StartMonth();
    if (Period() != 1) return;
    // Fewer than four entries in the month aggregate is an error and no rule runs.
    if (LastMonth() < 3) {
        FError = true;
        return;
    }
    RunRules();
}

void THoneyBeeSignal::StartMonth()
{
    // The reference for the month's first new high is the close of the bar before the month's
    // first bar.
    const int month = MonthNumber(FIndex);
    if (month == FRule.Month) return;
    FRule.BoughtThisMonth = false;
    FRule.Month = month;
    FRule.HighClose[0] = FC->GetValue(FIndex - 1);
    FRule.HighCount = 0;
}

void THoneyBeeSignal::RunRules()
{
    // The bar of the last buy does not arm again.
    const bool buyBar = FIndex == FRule.Buy.Bar;
    // A transition whose Stop is false, such as Bought to Recorded on a sell setup, lets the later
    // events still run on the same bar.
    if (Fire(TEvent::Confirmation, 1)) return;
    for (int rule = 1; rule <= 2; ++rule)
        if (SellSetup(rule) && !buyBar && Fire(TEvent::SellSetup, rule)) return;
    // A sell check that lacked history does not silence the buys.
    FError = false;
    // BuyRule is evaluated before Fire, so rule 1 keeps counting the month's highs in every state;
    // rule 2 is skipped only when rule 1's transition ended the bar.
    for (int rule = 1; rule <= 2; ++rule)
        if (BuyRule(rule) && Fire(TEvent::BuyRule, rule)) return;
    // A bearish bar (open above close) flags an error and skips the weekly test.
    if (O() > C()) {
        FError = true;
        return;
    }
    if (WeeklyBuy()) Fire(TEvent::WeeklyBuy, 3);
}

bool THoneyBeeSignal::Fire(TEvent Event, int Rule)
{
    // Rows are tried in table order, so where two rows share state and event the earlier guard
    // wins: from Bought, a confirmed sell arms before a close above the record is recorded.
    for (const TTransition& t : Table())
        if (t.From == FRule.State && t.On == Event && Holds(t.When)) {
            Enter(t.To, Rule);
            return t.Stop;
        }
    return false;
}

bool THoneyBeeSignal::Holds(TGuard Guard)
{
    switch (Guard) {
    case TGuard::None: return true;
    case TGuard::SellConfirmed: return SellConfirmed();
    case TGuard::AboveRecord: return C() > FRule.Recorded;
    case TGuard::BuyConfirmed: return BuyConfirmed();
    case TGuard::FirstBuyOfMonth: return !FRule.BoughtThisMonth && BuyConfirmed();
    }
    return false;
}

void THoneyBeeSignal::Enter(TState State, int Rule)
{
    FRule.State = State;
    switch (State) {
    case TState::Armed:
        FRule.Arm = {FIndex, Rule};
        break;
    case TState::Bought:
        FRule.BoughtThisMonth = true;
        FRule.Buy = {FIndex, Rule};
        // With the record at 0, the next AboveRecord guard holds for any positive close.
        FRule.Recorded = 0;
        Buy(MarkName(Rule), 0, "매수");
        break;
    case TState::Recorded:
        FRule.Recorded = C();
        break;
    case TState::Stale:
        break;
    }
}

bool THoneyBeeSignal::SellSetup(int Rule)
{
    const int i = FIndex;
    const double c = C(), mo = FMonO->GetValue(LastMonth());
    if (Rule == 1) return mo > c && (c <= Ma(FC, i, 5) || Ma(FC, i - 1, 4) >= Ma(FC, i, 4));
    const double ma5 = Ma(FC, i, 5), ma20 = Ma(FC, i, 20);
    return ma5 < Ma(FC, i - 1, 5) && ma20 < Ma(FC, i - 1, 20) && c < ma5 && c < ma20 && c < mo;
}

bool THoneyBeeSignal::BuyRule(int Rule)
{
    const int i = FIndex;
    const double c = C();
    if (Rule == 1) {
        // The month's third new closing high; a fourth is still counted.
        TRuleState& r = FRule;
        // The count stops rising at 4, and only the third high answers true. Example: with 100
        // before the month, closes 101, 100.5, 103 and 104 count 1, none, 2 and 3, so the buy rule
        // holds on 104.
        if (c > r.HighClose[static_cast<size_t>(r.HighCount)] && r.HighCount < 4) {
            ++r.HighCount;
            r.HighClose[static_cast<size_t>(r.HighCount)] = c;
            return r.HighCount == 3;
        }
        return false;
    }
    const double ma5 = Ma(FC, i, 5), ma20 = Ma(FC, i, 20);
    return ma5 > Ma(FC, i - 1, 5) && ma20 > Ma(FC, i - 1, 20) && c > ma5 && c > ma20 && c > FMonO->GetValue(LastMonth());
}

bool THoneyBeeSignal::WeeklyBuy()
{
    const int w = LastWeek();
    const double fwo = FirstWeekOpen(w - 1);
    const double wc = FWekC->GetValue(w), wc1 = FWekC->GetValue(w - 1);
    const double a4 = Ma(FWekC, w, 4), a4p = Ma(FWekC, w - 1, 4), a4pp = Ma(FWekC, w - 2, 4);
    const double a5 = Ma(FWekC, w, 5), a5p = Ma(FWekC, w - 1, 5);
    // The current week must close above the open fwo, must not sit under its 5-week average while
    // the 4-week average turns down, and the week before must have failed one of the same tests.
    if (fwo >= wc) return false;
    if (wc < a5 && a4p > a4) return false;
    return fwo >= wc1 || (wc1 < a5p && a4pp > a4p);
}
