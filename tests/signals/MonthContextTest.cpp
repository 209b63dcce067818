// The daily systems that judge a bar against its month: the honey-bee dip
// cycle (its transition table followed on a scripted chart, the month's
// closing highs, a tick that takes a buy back), the period traffic light
// and the five month-context systems, each on hand-worked bars.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "UKivChartDef.h"
#include "UKivChartRegistry.h"
#include "UKivSignalHoneyBeeAtt.h"
#include "UKivSignalHoneyBeeStab.h"
#include "signal_driver.h"

using namespace sigtest;
using honeybee::TState;

namespace {

// Daily bars from 2023-01-02 (weekdays), each closing at Close(date) and
// opening at the close before.
std::vector<TBar> DailyBars(int Count, const std::function<double(const std::string&)>& Close)
{
    std::vector<double> closes;
    for (const TBar& b : kivtest::RandomWalk(3, Count, 1)) closes.push_back(Close(b.Date));
    return CloseBars(closes, 1);
}

int IndexOf(const std::vector<TBar>& Bars, const std::string& Date)
{
    for (size_t i = 0; i < Bars.size(); ++i)
        if (Bars[i].Date == Date) return static_cast<int>(i);
    ADD_FAILURE() << "no bar on " << Date;
    return -1;
}

// The bars up to and including the one on Date.
std::vector<TBar> Until(std::vector<TBar> Bars, const std::string& Date)
{
    Bars.resize(static_cast<size_t>(IndexOf(Bars, Date) + 1));
    return Bars;
}

// ---- the honey-bee cycle on scripted rule checks ----------------------------------

// What the rule checks answer on a bar: '1'/'2' sell setup 1/2, 'c' sell
// confirmation, 'b'/'B' buy rule 1/2, 'k' buy confirmation, 'w' weekly buy;
// only while the close is at least MinClose.
struct TScripted {
    std::string Checks;
    double MinClose = 0;
};
std::map<int, TScripted> Script;

bool Scripted(int Bar, double Close, char Check)
{
    const auto it = Script.find(Bar);
    return it != Script.end() && it->second.Checks.find(Check) != std::string::npos && Close >= it->second.MinClose;
}

class TScriptedStableBee : public THoneyBeeStabSignal {
protected:
    bool SellSetup(int Rule) override { return Scripted(FIndex, C(), Rule == 1 ? '1' : '2'); }
    bool SellConfirmed() override { return Scripted(FIndex, C(), 'c'); }
    bool BuyRule(int Rule) override { return Scripted(FIndex, C(), Rule == 1 ? 'b' : 'B'); }
    bool BuyConfirmed() override { return Scripted(FIndex, C(), 'k'); }
    bool WeeklyBuy() override { return Scripted(FIndex, C(), 'w'); }
};
const TFunctionClassInfo ScriptedStableBee = MakeFunctionClass<TScriptedStableBee>("TScriptedStableBee");

class TScriptedAttackBee : public THoneyBeeAttSignal {
protected:
    bool SellSetup(int Rule) override { return Scripted(FIndex, C(), Rule == 1 ? '1' : '2'); }
    bool BuyRule(int Rule) override { return Scripted(FIndex, C(), Rule == 1 ? 'b' : 'B'); }
    bool WeeklyBuy() override { return Scripted(FIndex, C(), 'w'); }
};
const TFunctionClassInfo ScriptedAttackBee = MakeFunctionClass<TScriptedAttackBee>("TScriptedAttackBee");

// Rising closes (no bearish bar) from January to May 2023; April begins at
// bar 65, May at bar 85. Every bar before April lacks the month history.
std::vector<TBar> BeeBars(int Count)
{
    std::vector<double> closes;
    for (int i = 0; i < Count; ++i) closes.push_back(1000 + i);
    return CloseBars(closes, 1);
}

struct TStep {
    int Bar;
    const char* Checks;
    TState After;
    const char* Buy;  // the mark the bar gives, or nullptr
};

// Runs the scripted system over the history before the first step, then
// adds each step's bar tick by tick and compares the state and the marks
// after it.
void FollowSteps(TFunctionClass aClass, const std::vector<TStep>& Steps)
{
    Script.clear();
    for (const TStep& s : Steps) Script[s.Bar] = {s.Checks};
    const std::vector<TBar> bars = BeeBars(Steps.back().Bar + 1);
    TDriven d = Drive(aClass, {bars.begin(), bars.begin() + Steps.front().Bar}, 1, 0);
    auto* bee = dynamic_cast<THoneyBeeSignal*>(d.Run->Func.get());
    ASSERT_NE(bee, nullptr);
    EXPECT_EQ(bee->Rule().State, TState::Armed) << "a new system is armed";
    std::vector<TMarkRow> expected;
    size_t next = 0;
    for (int bar = Steps.front().Bar; bar <= Steps.back().Bar; ++bar) {
        const std::vector<TBar> ticks = kivtest::TicksOf(bars[static_cast<size_t>(bar)]);
        for (size_t k = 0; k < ticks.size(); ++k) d.Tick(ticks[k], k == 0);
        if (Steps[next].Bar != bar) continue;
        const TStep& s = Steps[next++];
        if (s.Buy) expected.push_back(BuyAt(s.Bar, s.Buy, "매수"));
        EXPECT_EQ(static_cast<int>(bee->Rule().State), static_cast<int>(s.After)) << "bar " << s.Bar << " " << s.Checks;
        EXPECT_EQ(d.Marks(), expected) << "bar " << s.Bar;
    }
}

}  // namespace

TEST(HoneyBeeSignals, TheStableCycleEntersAndLeavesEveryState)
{
    FollowSteps(&ScriptedStableBee, {
        {64, "bk", TState::Armed, nullptr},    // March: too few months
        {65, "bk", TState::Bought, "꿀벌"},     // armed, rule 1 confirmed
        {66, "1", TState::Recorded, nullptr},  // a plain setup: its close recorded
        {67, "1", TState::Recorded, nullptr},  // recorded already
        {68, "B", TState::Stale, nullptr},     // a buy rule while disarmed
        {69, "bw", TState::Stale, nullptr},
        {70, "2", TState::Recorded, nullptr},  // a setup above the recorded close
        {71, "c", TState::Armed, nullptr},     // the confirmation arms
        {72, "wk", TState::Armed, nullptr},    // weekly: April has its buy already
        {73, "bB", TState::Armed, nullptr},    // not confirmed
        {74, "12c", TState::Armed, nullptr},   // armed already
        {85, "wk", TState::Bought, "꿀벌"},     // May: the weekly buy
        {86, "1c", TState::Armed, nullptr},    // a confirmed setup arms at once
        {87, "Bk", TState::Bought, "꿀벌"},
        {88, "wk", TState::Bought, nullptr},   // nothing to consume
        {89, "2", TState::Recorded, nullptr},
        {90, "w", TState::Stale, nullptr},     // the weekly rule while disarmed
        {91, "c", TState::Armed, nullptr},     // the confirmation arms from there too
    });
}

TEST(HoneyBeeSignals, TheAggressiveCycleArmsOnEverySetup)
{
    FollowSteps(&ScriptedAttackBee, {
        {65, "b", TState::Bought, "공격형 꿀벌"},
        {66, "bBw", TState::Bought, nullptr},
        {67, "1", TState::Armed, nullptr},
        {68, "B", TState::Bought, "꿀벌"},  // rising averages mark "꿀벌"
        {69, "2", TState::Armed, nullptr},
        {70, "w", TState::Armed, nullptr},  // April has its buy already
        {85, "w", TState::Bought, "공격형 꿀벌"},
    });
}

TEST(HoneyBeeSignals, ATickThatNoLongerMeetsTheBuyRuleTakesTheBuyBack)
{
    // Bar 65 (open 1064, low 1063, high 1066, close 1065) meets the buy rule
    // only at its high.
    Script = {{65, {"bk", 1066}}};
    const std::vector<TBar> bars = BeeBars(66);
    TDriven d = Drive(&ScriptedStableBee, bars, 1, 0, 0, 1);
    auto* bee = dynamic_cast<THoneyBeeSignal*>(d.Run->Func.get());
    ASSERT_NE(bee, nullptr);
    EXPECT_EQ(d.Sounds, (std::vector<std::pair<int, int>>{{65, 2}}));
    EXPECT_TRUE(d.Marks().empty());
    EXPECT_EQ(static_cast<int>(bee->Rule().State), static_cast<int>(TState::Armed));
    EXPECT_FALSE(bee->Rule().BoughtThisMonth);
}

TEST(HoneyBeeSignals, TheThirdNewClosingHighOfTheMonthBuys)
{
    // March ends 1020 x4 then 1000, so the 5-bar average falls through the
    // first April days (no rising-averages buy); the first week of March
    // opened at 2000, so the weekly test stays quiet. April closes 1001,
    // 1000.5, 1002, 1003 (the third new high over March's last close), then
    // 1004 (a fourth, counted, no buy); May 1 closes 1005.
    const std::map<std::string, double> closes{{"20230224", 2000}, {"20230327", 1020}, {"20230328", 1020},
                                               {"20230329", 1020}, {"20230330", 1020}, {"20230403", 1001},
                                               {"20230404", 1000.5}, {"20230405", 1002}, {"20230406", 1003}};
    const auto bars = DailyBars(90, [&](const std::string& date) {
        if (const auto it = closes.find(date); it != closes.end()) return it->second;
        return date >= "20230501" ? 1005.0 : date >= "20230407" ? 1004.0 : 1000.0;
    });
    TDriven april = Drive(&kivclass::THoneyBeeAttSignal, Until(bars, "20230407"), 1, 0);
    const auto* bee = dynamic_cast<THoneyBeeSignal*>(april.Run->Func.get());
    ASSERT_NE(bee, nullptr);
    EXPECT_EQ(april.Marks(), (std::vector<TMarkRow>{BuyAt(IndexOf(bars, "20230406"), "공격형 꿀벌", "매수")}));
    EXPECT_EQ(bee->Rule().HighCount, 4);
    EXPECT_EQ(bee->Rule().HighClose[3], 1003);

    // A new month counts from the last close of the month before.
    TDriven may = Drive(&kivclass::THoneyBeeAttSignal, Until(bars, "20230501"), 1, 0);
    bee = dynamic_cast<THoneyBeeSignal*>(may.Run->Func.get());
    EXPECT_EQ(bee->Rule().Month, 202305);
    EXPECT_EQ(bee->Rule().HighCount, 1);
    EXPECT_EQ(bee->Rule().HighClose[0], 1004);
    EXPECT_EQ(bee->Rule().HighClose[1], 1005);

    // Not on weekly charts, and no error there.
    TDriven weekly = Drive(&kivclass::THoneyBeeStabSignal, kivtest::RandomWalk(4, 120, 2), 2, 0);
    EXPECT_TRUE(weekly.Marks().empty());
    EXPECT_FALSE(weekly.Run->Func->Error());
}

// ---- 기간수익률 ------------------------------------------------------------------

TEST(TermRateSignal, TheDayColourAgainstTheMonthOpen)
{
    // April opens at 1000 (March's last close). 04-03 on the open: undecided;
    // 04-04 above it: buy; 04-05 still above: held; 04-06 under it and under
    // the 5-bar average: sell; 04-07 on the open; 04-10 under it: no
    // position to sell; 04-11 above it: buy again.
    const std::map<std::string, double> april{{"20230403", 1000}, {"20230404", 1010}, {"20230405", 1020},
                                              {"20230406", 990},  {"20230407", 1000}, {"20230410", 995},
                                              {"20230411", 1005}};
    const auto bars = DailyBars(72, [&](const std::string& date) {
        const auto it = april.find(date);
        return it != april.end() ? it->second : 1000.0;
    });
    ASSERT_EQ(bars.back().Date, "20230411");
    const int b = IndexOf(bars, "20230403");
    EXPECT_EQ(Drive(&kivclass::TTermRateTSignal, bars, 1, 0, 0).Marks(),
              (std::vector<TMarkRow>{BuyAt(b + 1, "매수", ""), SellAt(b + 3, "매도", ""), BuyAt(b + 6, "매수", "")}));
    // Followed tick by tick, the same marks.
    EXPECT_EQ(Drive(&kivclass::TTermRateTSignal, bars, 1, 0, 0, 8).Marks(),
              Drive(&kivclass::TTermRateTSignal, bars, 1, 0, 0).Marks());
    // Minute charts have no month history: nothing.
    EXPECT_TRUE(Drive(&kivclass::TTermRateTSignal, kivtest::RandomWalk(5, 300, 5, 5), 5, 5, 0).Marks().empty());
}

TEST(TermRateSignal, AMonthEndSellClosesEveryMonthTrack)
{
    // 1000 until August 2023; September at 1100 turns the month colour
    // rising: buys on the week-end track (Fri 09-01), inside the month
    // (09-04) and on the month-end track (09-29). October holds at 1100
    // until its last bar (Tue 10-31) falls to 900: the month-end track sells
    // and closes the other two, so November (1200) buys again inside the
    // month (11-01) and at the week end (11-03).
    const auto bars = DailyBars(223, [](const std::string& date) {
        if (date >= "20231101") return 1200.0;
        if (date == "20231031") return 900.0;
        return date >= "20230901" ? 1100.0 : 1000.0;
    });
    ASSERT_EQ(bars.back().Date, "20231108");
    EXPECT_EQ(Drive(&kivclass::TTermRateTSignal, bars, 1, 0, 2).Marks(),
              (std::vector<TMarkRow>{BuyAt(IndexOf(bars, "20230901"), "매수", ""),
                                     BuyAt(IndexOf(bars, "20230904"), "매수", ""),
                                     BuyAt(IndexOf(bars, "20230929"), "매수", ""),
                                     SellAt(IndexOf(bars, "20231031"), "매도", ""),
                                     BuyAt(IndexOf(bars, "20231101"), "매수", ""),
                                     BuyAt(IndexOf(bars, "20231103"), "매수", "")}));
}

TEST(TermRateSignal, TheWeekColourKeepsAPositionPerTrack)
{
    // 1000 until March; April's first week opens at 1000. 04-03 (1010)
    // rises inside the week: buy; 04-07 (Fri, the week's last bar) rises
    // on the week-end track: buy. 04-10 (990) falls inside the week: the
    // inside track sells; 04-14 (Fri) sells the week-end track (and closes
    // the inside one). 04-17 (1010) buys inside the week again; 04-21, a
    // Friday but the last bar of the series, counts as inside the week.
    const auto bars = DailyBars(80, [](const std::string& date) {
        if (date < "20230403" || date >= "20230417") return date < "20230403" ? 1000.0 : 1010.0;
        return date >= "20230410" ? 990.0 : 1010.0;
    });
    ASSERT_EQ(bars.back().Date, "20230421");
    EXPECT_EQ(Drive(&kivclass::TTermRateTSignal, bars, 1, 0, 1).Marks(),
              (std::vector<TMarkRow>{BuyAt(IndexOf(bars, "20230403"), "매수", ""),
                                     BuyAt(IndexOf(bars, "20230407"), "매수", ""),
                                     SellAt(IndexOf(bars, "20230410"), "매도", ""),
                                     SellAt(IndexOf(bars, "20230414"), "매도", ""),
                                     BuyAt(IndexOf(bars, "20230417"), "매수", "")}));
}

// ---- the month-context systems -------------------------------------------------------

TEST(MonthContextSignals, SuperCycleAcceptsOnlySectorIndexMonthCharts)
{
    const std::string refusal = "코스피 지수, 코스닥 지수, 해외지수\r월봉에서만 사용 가능합니다.";
    struct Case { TFunctionClass cls; int period; const char* market; bool accepted; };
    const Case cases[] = {
        {&kivclass::TSuperTypeSignal, 3, "2", true},   {&kivclass::TSuperTypeSignal, 3, "3", true},
        {&kivclass::TSuperTypeSignal, 3, "1", false},  {&kivclass::TSuperTypeSignal, 3, "5", false},
        {&kivclass::TSuperTypeSignal, 1, "2", false},  {&kivclass::THoneyBeeStabSignal, 1, "1", true},
        {&kivclass::THoneyBeeAttSignal, 2, "1", false}, {&kivclass::TBigSellSignal, 2, "1", true},
    };
    TKivChartQuote store;
    for (const Case& c : cases) {
        TQuoteValuePtr series = kivtest::MakeSeries(store, CloseBars(Flat(3), 1), 1, 0, "001", c.market);
        std::string shown;
        EXPECT_EQ(CheckStrategy(c.cls, series.get(), c.period, 0, &shown), c.accepted)
            << c.cls->ClassName << " " << c.period;
        const std::string text = c.cls == &kivclass::TSuperTypeSignal ? refusal : "일봉에서만 사용 가능합니다.";
        EXPECT_EQ(shown, c.accepted ? "" : text);
    }
    std::string shown;
    EXPECT_FALSE(CheckStrategy(&kivclass::TSuperTypeSignal, nullptr, 3, 0, &shown));
    EXPECT_EQ(shown, refusal);
}

TEST(MonthContextSignals, SuperCycleBuysABullishMonthOfALowUpRatioFrom1992)
{
    // Month bars from 1990-01 falling by 10, except the bullish months
    // 1991-12 (too early), 1992-01 (buy), 1992-02 (the month after a buy)
    // and 1992-03 (buy: 4 of 12 months up, but only 3 in the window before).
    std::vector<TBar> bars;
    double close = 2000;
    for (int i = 0; i < 30; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d%02d01", 1990 + i / 12, i % 12 + 1);
        const std::string d = date;
        const bool up = d == "19911201" || d == "19920101" || d == "19920201" || d == "19920301";
        TBar b;
        b.Date = d;
        b.Time = "00000000";
        b.O = close;
        b.C = close = up ? close + 30 : close - 10;
        b.H = std::max(b.O, b.C) + 1;
        b.L = std::min(b.O, b.C) - 1;
        b.V = 100;
        bars.push_back(b);
    }
    EXPECT_EQ(Drive(&kivclass::TSuperTypeSignal, bars, 3, 0).Marks(),
              (std::vector<TMarkRow>{BuyAt(IndexOf(bars, "19920101"), "슈퍼사이클", ""),
                                     BuyAt(IndexOf(bars, "19920301"), "슈퍼사이클", "")}));
    // Only on month charts.
    EXPECT_TRUE(Drive(&kivclass::TSuperTypeSignal, bars, 1, 0).Marks().empty());
}

TEST(MonthContextSignals, BackHandSellsOnceAMonthUnderTheHalfYear)
{
    // 1000 until July; 08-01 closes 990: under the close of March, the
    // six-month average (998.3), August's open and the 5-bar average: sell.
    // The rest of August (985) meets the rule again but has its sell.
    // 09-01 (980, under September's open 985): the new month sells again;
    // 09-04 (990) is above September's open.
    const auto bars = DailyBars(176, [](const std::string& date) {
        if (date >= "20230904") return 990.0;
        if (date >= "20230901") return 980.0;
        if (date >= "20230802") return 985.0;
        return date >= "20230801" ? 990.0 : 1000.0;
    });
    ASSERT_EQ(bars.back().Date, "20230904");
    EXPECT_EQ(Drive(&kivclass::TBackHandSignal, bars, 1, 0).Marks(),
              (std::vector<TMarkRow>{SellAt(IndexOf(bars, "20230801"), "추세이탈", ""),
                                     SellAt(IndexOf(bars, "20230901"), "추세이탈", "")}));
}

TEST(MonthContextSignals, ThreeMeterBuysTheFirstBarOfARun)
{
    // 1000 until July; August 1010 and 1020 (20- and 120-bar averages rising,
    // the month up): a buy on 08-01 only. 08-03 back at 1000 leaves the
    // 20-bar average flat and the month even; 08-04 at 1030 starts a new run.
    const std::map<std::string, double> august{
        {"20230801", 1010}, {"20230802", 1020}, {"20230803", 1000}, {"20230804", 1030}};
    const auto bars = DailyBars(155, [&](const std::string& date) {
        const auto it = august.find(date);
        return it != august.end() ? it->second : 1000.0;
    });
    ASSERT_EQ(bars.back().Date, "20230804");
    EXPECT_EQ(Drive(&kivclass::TThreeMeterSignal, bars, 1, 0).Marks(),
              (std::vector<TMarkRow>{BuyAt(IndexOf(bars, "20230801"), "삼박자", ""),
                                     BuyAt(IndexOf(bars, "20230804"), "삼박자", "")}));
}

TEST(MonthContextSignals, BigSellMarksEveryFallingBarOfAWeakMonth)
{
    // March's last close 990 opens April below March's open (1000). 04-03
    // (985) and 04-04 (980) fall under the 5-bar average and under the open:
    // sells; 04-05 (995) closes the month above its open.
    const std::map<std::string, double> closes{
        {"20230331", 990}, {"20230403", 985}, {"20230404", 980}, {"20230405", 995}};
    const auto bars = DailyBars(68, [&](const std::string& date) {
        const auto it = closes.find(date);
        return it != closes.end() ? it->second : 1000.0;
    });
    ASSERT_EQ(bars.back().Date, "20230405");
    EXPECT_EQ(Drive(&kivclass::TBigSellSignal, bars, 1, 0).Marks(),
              (std::vector<TMarkRow>{SellAt(IndexOf(bars, "20230403"), "큰매도", ""),
                                     SellAt(IndexOf(bars, "20230404"), "큰매도", "")}));
    // A weekly chart gives nothing and sets no error.
    TDriven weekly = Drive(&kivclass::TBigSellSignal, kivtest::RandomWalk(6, 120, 2), 2, 0);
    EXPECT_TRUE(weekly.Marks().empty());
    EXPECT_FALSE(weekly.Run->Func->Error());
}

TEST(MonthContextSignals, MidEntryBuysTheTurnOfADipInARisingTrend)
{
    // 60 bars at 1000, 40 rising by 5 to 1200, a dip 1150, 1120, 1100, 1090
    // and 1160 on bar 104: the 20-bar average (1154.75) above the 60-bar one
    // (1078.67), the 5-bar average (1124) under it and under the close after
    // falling twice, the 4-bar average turning up, the close above May's open
    // (1125): a buy.
    std::vector<double> closes = Flat(60);
    for (int k = 1; k <= 40; ++k) closes.push_back(1000 + 5 * k);
    closes = closes + std::vector<double>{1150, 1120, 1100, 1090, 1160};
    TDriven d = Drive(&kivclass::TMidEntrySignal, CloseBars(closes, 1), 1, 0);
    const std::vector<TMarkRow> expected{BuyAt(104, "중간진입", "")};
    EXPECT_EQ(d.Marks(), expected);
    // The bar of the last matched pattern does not carry into the next pass.
    d.Run->Func->Reset();
    EXPECT_EQ(d.Marks(), expected);
}
