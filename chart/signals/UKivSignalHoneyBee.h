#pragma once
// "안정형 꿀벌" and "공격형 꿀벌": daily systems that buy after a dip. A sell
// setup (a close under the month's open with weak short averages, or the 5-
// and 20-bar averages both falling) arms the system; a buy rule that holds
// while it is armed (the month's third new closing high, both averages
// rising, or the weekly test once a month) gives the only mark these systems
// draw, a buy, and disarms it. The stable system does not arm on a plain
// sell setup: it records the setup's close and arms on the monthly or daily
// confirmation that follows, and it confirms every buy with the monthly
// average.
//
// The cycle is the table of transitions below, which the bar's rules follow
// in a fixed order; the first transition into Armed or Bought ends the bar.
#include <array>
#include <span>
#include <string>

#include "UKivSignalFrame.h"

namespace honeybee {

enum class TState {
    Armed,     // a sell setup was seen; the next buy rule buys
    Bought,    // disarmed by a buy; nothing recorded since
    Recorded,  // (stable) disarmed; the close of a sell setup is recorded
    Stale,     // (stable) disarmed; a buy rule held after the recorded close
};

enum class TEvent {
    Confirmation,  // (stable) the monthly or daily sell confirmation, checked first on every bar
    SellSetup,     // sell setup 1 (under the month open, weak) or 2 (5 and 20 averages falling)
    BuyRule,       // buy rule 1 (third closing high of the month) or 2 (5 and 20 averages rising)
    WeeklyBuy,     // buy rule 3: the weekly test, not on a bearish bar
};

enum class TGuard {
    None,
    SellConfirmed,    // the confirmation holds on the bar
    AboveRecord,      // the close lies above the recorded close (0 when none)
    BuyConfirmed,     // the monthly buy confirmation (stable); always (aggressive)
    FirstBuyOfMonth,  // BuyConfirmed, and no buy yet in the bar's month
};

struct TTransition {
    TState From;
    TEvent On;
    TGuard When;
    TState To;
    bool Stop;  // the bar's rules end with this transition
};

// Entering a state: Armed records the bar and rule of the arming; Bought
// gives the buy mark, records the bar and rule, notes the month's buy and
// forgets the recorded close; Recorded records the bar's close.
inline constexpr TTransition StableTable[] = {
    {TState::Recorded, TEvent::Confirmation, TGuard::SellConfirmed, TState::Armed, true},
    {TState::Stale, TEvent::Confirmation, TGuard::SellConfirmed, TState::Armed, true},
    {TState::Bought, TEvent::SellSetup, TGuard::SellConfirmed, TState::Armed, true},
    {TState::Bought, TEvent::SellSetup, TGuard::AboveRecord, TState::Recorded, false},
    {TState::Stale, TEvent::SellSetup, TGuard::AboveRecord, TState::Recorded, false},
    {TState::Armed, TEvent::BuyRule, TGuard::BuyConfirmed, TState::Bought, true},
    {TState::Recorded, TEvent::BuyRule, TGuard::None, TState::Stale, false},
    {TState::Armed, TEvent::WeeklyBuy, TGuard::FirstBuyOfMonth, TState::Bought, true},
    {TState::Recorded, TEvent::WeeklyBuy, TGuard::None, TState::Stale, false},
};

inline constexpr TTransition AttackTable[] = {
    {TState::Bought, TEvent::SellSetup, TGuard::None, TState::Armed, true},
    {TState::Armed, TEvent::BuyRule, TGuard::None, TState::Bought, true},
    {TState::Armed, TEvent::WeeklyBuy, TGuard::FirstBuyOfMonth, TState::Bought, true},
};

// The bar and rule number of the last arming or buy.
struct TRecord {
    int Bar = 0;
    int Rule = 0;
    bool operator==(const TRecord&) const = default;
};

// Everything a honey-bee system carries from bar to bar.
struct TRuleState {
    TState State = TState::Armed;
    double Recorded = 0;         // the recorded close (Recorded, Stale)
    bool BoughtThisMonth = false;
    int Month = 0;               // YYYYMM of the last bar executed
    std::array<double, 6> HighClose{};  // the month's rising closes; [0] the close before the month
    int HighCount = 0;
    TRecord Buy, Arm;
};

}  // namespace honeybee

class THoneyBeeSignal : public TSignalFunction {
public:
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Reset() override;
    void Execute(int Index) override;

    const honeybee::TRuleState& Rule() const { return FRule; }

protected:
    // The rule checks of the bar being executed, in the order the rules ask
    // for them (a test double may answer them instead).
    virtual bool SellSetup(int Rule);
    virtual bool SellConfirmed() { return false; }
    // Rule 1 counts the month's new closing highs as it goes.
    virtual bool BuyRule(int Rule);
    virtual bool BuyConfirmed() { return true; }
    virtual bool WeeklyBuy();

    virtual std::span<const honeybee::TTransition> Table() const = 0;
    virtual std::string MarkName(int Rule) const = 0;

    // The last indices of the month and week aggregates.
    int LastMonth() const { return FMonC->Count() - 1; }
    int LastWeek() const { return FWekC->Count() - 1; }

private:
    void RunRules();
    // Takes the first transition of the table that leaves the current state
    // on Event and whose guard holds; answers whether the bar's rules end.
    bool Fire(honeybee::TEvent Event, int Rule);
    bool Holds(honeybee::TGuard Guard);
    void Enter(honeybee::TState State, int Rule);
    void StartMonth();

    honeybee::TRuleState FRule, FRuleAtStart;
};
