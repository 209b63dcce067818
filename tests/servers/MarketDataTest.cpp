// The market data of the stand-in server 301: records laid out by the TR
// definitions, prices on the exchange's tick grid, and one price path per
// instrument that the histories of every period, today's session so far, the
// pushes and the price board all agree with, at any hour the server starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "MarketData.h"
#include "StockSearch.h"
#include "UKivTRStore.h"

using kivservers::Bar;
using kivservers::MarketData;
using kivservers::SessionClock;
using namespace std::chrono;

namespace {

struct Definitions {
    TTRItemList rq, sb;
    std::string error;
    bool loaded = LoadTRDefinitions(std::string(KIV_BIN_DIR) + "/S9140_TR.xml", rq, sb, error);
};

std::unique_ptr<TTRItem> decode(const TTRItem& def, const std::string& data)
{
    std::unique_ptr<TTRItem> item = def.Clone();
    item->RecvBuffer().assign(data.begin(), data.end());
    EXPECT_EQ(item->MakeRecvData(), static_cast<int>(data.size())) << def.TRID;
    return item;
}

// A wall clock the test moves: a day at the given local time.
struct TestClock {
    std::shared_ptr<system_clock::time_point> now;
    SessionClock clock() const
    {
        return SessionClock([n = now] { return *n; });
    }
    void advance(milliseconds by) const { *now += by; }
};

// The tests' day, a Wednesday, unless a test names another.
constexpr int kTestDay = 20261216;

TestClock at(int hour, int minute, int second, int date = kTestDay)
{
    std::tm tm{};
    tm.tm_year = date / 10000 - 1900;
    tm.tm_mon = date / 100 % 100 - 1;
    tm.tm_mday = date % 100;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return TestClock{std::make_shared<system_clock::time_point>(system_clock::from_time_t(std::mktime(&tm)))};
}

// The stand-in's data asked as the screen program asks: requests packed and
// answers decoded by the TR definitions.
struct Market {
    explicit Market(const TestClock& clock, std::uint32_t seed = 9140) : data(seed, clock.clock())
    {
        std::string error;
        EXPECT_TRUE(defs.loaded) << defs.error;
        EXPECT_TRUE(data.load(std::string(KIV_BIN_DIR) + "/S9140_TR.xml", error)) << error;
    }

    std::unique_ptr<TTRItem> request(const std::string& trId, const std::vector<std::string>& values)
    {
        const TTRItem& def = *defs.rq.FindTRItem(trId);
        const std::unique_ptr<TTRItem> rq = def.Clone();
        for (std::size_t k = 0; k < values.size(); ++k)
            rq->InFieldList.Items(static_cast<int>(k)).SetValue(values[k]);
        EXPECT_GT(rq->MakeSendData(), 0);
        const std::vector<std::uint8_t>& in = rq->SendBuffer();
        return decode(def, data.reply(trId, comproc::Bytes(in.data(), in.size())));
    }

    // Bars of a TRN03001 request: cycle 5 day, 6 week, 7 month, 8 year,
    // 4 minutes of `span`, 2 ticks of `span`.
    std::vector<Bar> history(int market, const std::string& code, int cycle, int span, int count)
    {
        const auto reply = request("TRN03001", {std::to_string(market), code, std::to_string(cycle),
                                                std::to_string(span), "0", std::to_string(count)});
        std::vector<Bar> bars;
        for (int i = 0; i < reply->OutArrayList.RecordCount(); ++i) {
            const auto field = [&](const char* name) { return reply->OutArrayByName(name)->AsInt64(i); };
            bars.push_back(Bar{int(field("날짜")), int(field("시간")), field("시가"), field("고가"), field("저가"),
                               field("종가"), field("거래량")});
        }
        return bars;
    }

    std::unique_ptr<TTRItem> push(const std::string& trId, const std::string& code, long sequence = 1)
    {
        const std::string bytes = data.push(trId, code, sequence);
        if (bytes.empty())
            return nullptr;
        return decode(*defs.sb.FindTRItem(trId), bytes);
    }

    Definitions defs;
    MarketData data;
};

// The bars of `bars` merged into one (open of the first, close of the last).
Bar merged(const std::vector<Bar>& bars)
{
    Bar m = bars.front();
    for (const Bar& b : bars) {
        m.high = std::max(m.high, b.high);
        m.low = std::min(m.low, b.low);
        m.close = b.close;
        m.volume += &b == &bars.front() ? 0 : b.volume;
        m.date = b.date;
    }
    return m;
}

void expectSameBar(const Bar& a, const Bar& b, const std::string& what)
{
    EXPECT_EQ(std::vector<std::int64_t>({a.date, a.open, a.high, a.low, a.close, a.volume}),
              std::vector<std::int64_t>({b.date, b.open, b.high, b.low, b.close, b.volume}))
        << what;
}

// Bars of one date, in order.
std::map<int, std::vector<Bar>> byDate(const std::vector<Bar>& bars)
{
    std::map<int, std::vector<Bar>> days;
    for (const Bar& b : bars)
        days[b.date].push_back(b);
    return days;
}

struct Code {
    int market;
    const char* code;
};
const Code kCodes[] = {{1, "005930"}, {1, "000660"}, {2, "001"}, {2, "005"},
                       {2, "201"},    {4, "10100000"}, {1, "123450"}};

} // namespace

TEST(MarketData, TickSizesFollowThePriceBands)
{
    const std::pair<std::int64_t, std::int64_t> stock[] = {
        {1, 1},       {1999, 1},     {2000, 5},     {4999, 5},      {5000, 10},     {19999, 10},
        {20000, 50},  {49999, 50},   {50000, 100},  {199999, 100},  {200000, 500},  {499999, 500},
        {500000, 1000}, {2000000, 1000}};
    for (const auto& [price, tick] : stock)
        EXPECT_EQ(kivservers::tickSize(1, price), tick) << price;
    EXPECT_EQ(kivservers::tickSize(2, 260000), 1); // 0.01 point
    EXPECT_EQ(kivservers::tickSize(3, 85000), 1);
    EXPECT_EQ(kivservers::tickSize(4, 34570), 5); // 0.05 point
}

// Within the session hours (with half an hour left) the session follows the
// wall clock; at any other hour the stand-in plays the session from 11:00;
// it closes at 15:30 and pushes nothing after.
TEST(MarketData, SessionClockHasASessionAtAnyHour)
{
    struct Case {
        int hour, minute, second;
        int elapsed;
    };
    for (const Case& c : {Case{9, 0, 0, 0}, {10, 15, 30, 4530}, {14, 59, 59, 21599}, {15, 0, 0, 7200},
                          {20, 0, 0, 7200}, {3, 0, 0, 7200}, {8, 59, 59, 7200}}) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        const TestClock wall = at(c.hour, c.minute, c.second);
        const SessionClock clock = wall.clock();
        EXPECT_EQ(clock.elapsed(), c.elapsed);
        EXPECT_EQ(clock.trades(), c.elapsed + 1);
        const int s = 9 * 3600 + c.elapsed;
        EXPECT_EQ(clock.time(), ((s / 3600 * 100 + s / 60 % 60) * 100 + s % 60) * 100);
        wall.advance(1250ms);
        EXPECT_EQ(clock.elapsed(), c.elapsed + 1.25);
        EXPECT_EQ(clock.time() % 100, 25);
    }
    const TestClock wall = at(20, 0, 0);
    Market market(wall);
    EXPECT_NE(market.push("TRN02001", "005930"), nullptr);
    wall.advance(seconds(4 * 3600 + 29 * 60 + 59));
    const auto last = market.push("TRN02001", "005930");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->OutFieldByName("시간").AsInteger(), 15295900);
    wall.advance(seconds(1));
    EXPECT_TRUE(market.data.clock().closed());
    EXPECT_EQ(market.push("TRN02001", "005930"), nullptr);
}

// Every request of the catalogue is answered with a record its own
// definition decodes whole.
TEST(MarketData, EveryRequestIsAnsweredInItsOwnLayout)
{
    Market market(at(11, 0, 0));
    const Definitions& defs = market.defs;
    for (int i = 0; i < defs.rq.Count(); ++i) {
        const std::string trId = defs.rq.Items(i).TRID;
        SCOPED_TRACE(trId);
        std::vector<std::string> inputs;
        for (int k = 0; k < defs.rq.Items(i).InFieldList.Count(); ++k)
            inputs.push_back(k == 1 ? "005930" : "1");
        if (trId == "TRN03001")
            inputs = {"1", "005930", "5", "1", "1", "30"};
        if (trId == "TRN03002" || trId == "TRN03003")
            inputs = {"1", "005930", "30"};
        const auto reply = market.request(trId, inputs);
        if (trId == "TRN03001" || trId == "TRN03002" || trId == "TRN03003") {
            EXPECT_EQ(reply->OutArrayList.RecordCount(), 30);
        }
        if (trId == "TRN05001") {
            EXPECT_EQ(reply->OutArrayByName("전략명")->AsString(0), "골든크로스");
        }
    }
}

// Today's day bar is today's minute (and tick) bars merged and what the
// price board shows, now and after the session has moved on; yesterday's
// close is the board's base price.
TEST(MarketData, TodaysBarsAndTheBoardAgree)
{
    for (const Code& c : kCodes) {
        SCOPED_TRACE(c.code);
        const TestClock wall = at(11, 23, 45);
        Market market(wall);
        const std::string trId = c.market == 1 ? "TRN02001" : c.market == 4 ? "TRN02004" : "TRN02002";
        for (int round = 0; round < 2; ++round) {
            const std::vector<Bar> days = market.history(c.market, c.code, 5, 1, 10);
            ASSERT_EQ(days.size(), 10u);
            const Bar today = days.back();
            EXPECT_EQ(today.date, market.data.today());
            const auto minutes = byDate(market.history(c.market, c.code, 4, 1, 400));
            ASSERT_TRUE(minutes.count(today.date));
            const std::vector<Bar>& todays = minutes.at(today.date);
            EXPECT_EQ(todays.back().time, round == 0 ? 11240000 : 11270000);
            expectSameBar(merged(todays), today, "1-minute bars");
            expectSameBar(merged(byDate(market.history(c.market, c.code, 4, 5, 100)).at(today.date)), today,
                          "5-minute bars");
            const std::vector<Bar> ticks = market.history(c.market, c.code, 2, 1, 1800);
            ASSERT_EQ(ticks.size(), 1800u);
            EXPECT_EQ(ticks.back().date, today.date);
            EXPECT_EQ(ticks.back().time, round == 0 ? 11234500 : 11261500);
            EXPECT_EQ(ticks.back().close, today.close);

            const auto board = market.push(trId, c.code);
            ASSERT_NE(board, nullptr);
            const auto field = [&](const char* name) { return board->OutFieldByName(name).AsInt64(); };
            EXPECT_EQ(std::vector<std::int64_t>({field("시가"), field("고가"), field("저가"), field("현재가"),
                                                 field("거래량")}),
                      std::vector<std::int64_t>({today.open, today.high, today.low, today.close, today.volume}));
            if (c.market != 2) {
                EXPECT_EQ(field("기준가"), days[days.size() - 2].close);
            }
            EXPECT_EQ(field("대비"), today.close - days[days.size() - 2].close);
            EXPECT_EQ(field("전일거래량"), days[days.size() - 2].volume);
            wall.advance(seconds(150));
        }
    }
}

// Every period of one instrument comes from the same path: week, month and
// year bars merge the day bars, and a day's intraday bars merge into its
// day bar; each day moves within the daily price limit and a usual range.
TEST(MarketData, EveryPeriodComesFromOnePath)
{
    Market market(at(13, 5, 0));
    for (const Code& c : kCodes) {
        SCOPED_TRACE(c.code);
        const std::vector<Bar> days = market.history(c.market, c.code, 5, 1, 1800);
        ASSERT_EQ(days.size(), 1800u);
        std::map<int, Bar> day;
        for (const Bar& d : days)
            day[d.date] = d;

        struct Period {
            int cycle;
            int (*key)(int date);
        };
        const Period periods[] = {
            {6, [](int date) {
                 const sys_days d = sys_days(year_month_day{year(date / 10000), month(unsigned(date / 100 % 100)),
                                                            std::chrono::day(unsigned(date % 100))});
                 return int((d - std::chrono::days((weekday(d).c_encoding() + 6) % 7)).time_since_epoch().count());
             }},
            {7, [](int date) { return date / 100; }},
            {8, [](int date) { return date / 10000; }}};
        for (const Period& p : periods) {
            const std::vector<Bar> bars = market.history(c.market, c.code, p.cycle, 1, 60);
            ASSERT_FALSE(bars.empty());
            EXPECT_EQ(bars.back().date, days.back().date);
            std::map<int, std::vector<Bar>> groups;
            for (const Bar& d : days)
                groups[p.key(d.date)].push_back(d);
            int compared = 0;
            for (const Bar& b : bars) {
                const auto g = groups.find(p.key(b.date));
                // Groups that start before the day history are not whole.
                if (g == groups.end() || g == groups.begin())
                    continue;
                expectSameBar(merged(g->second), b, "cycle " + std::to_string(p.cycle));
                ++compared;
            }
            EXPECT_GT(compared, 0);
        }

        for (const auto& [step, count] : {std::pair{5, 700}, {1, 1200}, {30, 200}}) {
            const auto intraday = byDate(market.history(c.market, c.code, 4, step, count));
            EXPECT_GE(intraday.size(), 3u);
            for (auto it = std::next(intraday.begin()); it != intraday.end(); ++it) {
                expectSameBar(merged(it->second), day.at(it->first), std::to_string(step) + "-minute bars");
                EXPECT_EQ(it->second.front().time, (9 * 100 + step) * 10000);
            }
        }

        std::vector<double> ranges;
        for (std::size_t i = 1; i < days.size(); ++i) {
            const double previous = double(days[i - 1].close);
            for (const std::int64_t price : {days[i].open, days[i].high, days[i].low, days[i].close}) {
                EXPECT_LE(double(price), previous * 1.3) << days[i].date;
                EXPECT_GE(double(price), previous * 0.7) << days[i].date;
                if (c.market == 1) {
                    EXPECT_EQ(price % kivservers::tickSize(1, price), 0) << days[i].date;
                }
            }
            EXPECT_LE(days[i].low, std::min(days[i].open, days[i].close));
            EXPECT_GE(days[i].high, std::max(days[i].open, days[i].close));
            ranges.push_back(double(days[i].high - days[i].low) / previous);
        }
        std::sort(ranges.begin(), ranges.end());
        EXPECT_GT(ranges[ranges.size() / 2], 0.005);
        EXPECT_LT(ranges[ranges.size() / 2], 0.06);
        EXPECT_LT(ranges[ranges.size() * 99 / 100], 0.15);
    }
}

// The investor and valuation figures belong to their instrument: the board's
// foreigners and institutions are today's net buying that the intraday and
// daily investor histories and the investor pushes show; PER, PBR and ROE
// differ from stock to stock and PER follows the price.
TEST(MarketData, InvestorAndValuationFiguresArePerInstrument)
{
    const TestClock wall = at(10, 30, 0);
    Market market(wall);
    std::set<std::vector<std::int64_t>> figures;
    for (const kivservers::Instrument& inst : MarketData::instruments()) {
        if (inst.market != 1)
            continue;
        SCOPED_TRACE(inst.code);
        const auto board = market.push("TRN02001", inst.code);
        ASSERT_NE(board, nullptr);
        const auto field = [&](const char* name) { return board->OutFieldByName(name).AsInt64(); };
        figures.insert({field("PER"), field("PBR"), field("ROE"), field("외국인"), field("기관")});
        EXPECT_EQ(field("외국인날짜"), market.data.today());
        EXPECT_NEAR(double(field("PER")) / 100, double(field("현재가")) / double(inst.eps), 0.01);

        const auto intraday = market.request("TRN03003", {"1", inst.code, "1000"});
        const int rows = intraday->OutArrayList.RecordCount();
        ASSERT_EQ(rows, 91); // 09:00 to 10:30, the last minute just begun
        EXPECT_EQ(intraday->OutArrayByName("시간")->AsInteger(rows - 1), 10300000);
        EXPECT_EQ(intraday->OutArrayByName("데이터2")->AsInt64(rows - 1), field("외국인"));
        EXPECT_EQ(intraday->OutArrayByName("데이터3")->AsInt64(rows - 1), field("기관"));
        EXPECT_EQ(intraday->OutArrayByName("데이터1")->AsInt64(rows - 1), -field("외국인") - field("기관"));

        const auto daily = market.request("TRN03002", {"1", inst.code, "800"});
        const int days = daily->OutArrayList.RecordCount();
        ASSERT_EQ(days, 800);
        EXPECT_EQ(daily->OutArrayByName("시간")->AsInteger(days - 1), market.data.today());
        EXPECT_EQ(daily->OutArrayByName("데이터3")->AsInt64(days - 1), field("외국인"));
        EXPECT_EQ(daily->OutArrayByName("데이터4")->AsInt64(days - 1), field("외국인") * field("현재가"));

        const auto investors = market.push("TRN04001", inst.code);
        ASSERT_NE(investors, nullptr);
        EXPECT_EQ(investors->OutFieldByName("거래량3").AsInt64(), field("외국인"));
        EXPECT_EQ(investors->OutFieldByName("거래량2").AsInt64(), field("기관"));
    }
    EXPECT_EQ(figures.size(), 9u);
    for (const auto& f : figures)
        EXPECT_TRUE(f[0] > 0 && f[1] > 0 && f[2] > 0) << f[0] << " " << f[1] << " " << f[2];
}

// The pushes follow the session clock on the tick grid, the same for the
// same seed; the volume grows with the trades.
TEST(MarketData, PushesFollowTheClockOnTheTickGridAndRepeatForTheSameSeed)
{
    const TestClock wall = at(12, 0, 0);
    Market a(wall), again(wall), other(wall, 77);
    const std::vector<Bar> days = a.history(1, "005930", 5, 1, 2);
    ASSERT_EQ(days.size(), 2u);
    std::int64_t volume = 0;
    bool differs = false;
    for (long n = 1; n <= 200; ++n) {
        const auto item = a.push("TRN02001", "005930", n);
        const std::int64_t price = item->OutFieldByName("현재가").AsInt64();
        EXPECT_EQ(again.push("TRN02001", "005930", n)->OutFieldByName("현재가").AsInt64(), price);
        differs = differs || other.push("TRN02001", "005930", n)->OutFieldByName("현재가").AsInt64() != price;
        EXPECT_EQ(price % kivservers::tickSize(1, price), 0) << price;
        EXPECT_EQ(item->OutFieldByName("기준가").AsInt64(), days[0].close);
        EXPECT_EQ(item->OutFieldByName("대비").AsInt64(), price - days[0].close);
        EXPECT_LE(item->OutFieldByName("저가").AsInt64(), price);
        EXPECT_GE(item->OutFieldByName("고가").AsInt64(), price);
        if (n > 1) { // one more trade each second
            EXPECT_EQ(item->OutFieldByName("거래량").AsInt64(), volume + item->OutFieldByName("체결수량").AsInt64());
        }
        volume = item->OutFieldByName("거래량").AsInt64();
        EXPECT_EQ(item->OutFieldByName("종목코드").AsString(), "005930");
        wall.advance(1s);
    }
    EXPECT_TRUE(differs);

    // Futures turnover outgrows 32 bits.
    EXPECT_GT(a.push("TRN02004", "10100000")->OutFieldByName("거래대금").AsInt64(), std::int64_t(1) << 31);
}

namespace {

// The day bars of a listed or member stock, index or futures contract.
std::vector<Bar> dayBars(Market& market, int marketNumber, const std::string& code, int count)
{
    return market.history(marketNumber, code, 5, 1, count);
}

// Day bars of the given closes (and volumes, 1 where none is given).
std::vector<Bar> closes(std::vector<std::int64_t> prices, std::vector<std::int64_t> volumes = {})
{
    std::vector<Bar> days;
    for (std::size_t d = 0; d < prices.size(); ++d) {
        const std::int64_t v = d < volumes.size() ? volumes[d] : 1;
        days.push_back(Bar{int(d), 0, prices[d], prices[d], prices[d], prices[d], v});
    }
    return days;
}

// `n` days at `price`, then the given closes.
std::vector<std::int64_t> flatThen(std::size_t n, std::int64_t price, std::initializer_list<std::int64_t> then)
{
    std::vector<std::int64_t> prices(n, price);
    prices.insert(prices.end(), then);
    return prices;
}

} // namespace

// Each search means what its name says, read on a stock's day bars with
// today's last: just met, and just missed.
TEST(MarketData, SearchesMeanWhatTheirNamesSay)
{
    std::vector<std::int64_t> rising(80);
    for (std::size_t d = 0; d < rising.size(); ++d)
        rising[d] = 1000 + std::int64_t(d);
    std::vector<std::int64_t> yearHigh = flatThen(300, 100, {});
    yearHigh[300 - 261] = 150; // within the 52 weeks before today
    std::vector<std::int64_t> oldHigh = flatThen(300, 100, {});
    oldHigh[300 - 262] = 150; // a week more ago
    struct Case {
        const char* search;
        const char* what;
        std::vector<Bar> days;
        bool meets;
    };
    const Case cases[] = {
        // The 20-day average of closes crosses above the 60-day one today
        // (from level yesterday), as the chart's golden cross marks it.
        {"골든크로스", "crossed today", closes(flatThen(60, 100, {200})), true},
        {"골든크로스", "crossed yesterday", closes(flatThen(59, 100, {200, 200})), false},
        {"골든크로스", "level today", closes(flatThen(61, 100, {})), false},
        // A close above every close of the 52 weeks (260 days) before.
        {"신고가 돌파", "above the year's high", closes([&] { auto p = yearHigh; p.back() = 151; return p; }()), true},
        {"신고가 돌파", "at the year's high", closes([&] { auto p = yearHigh; p.back() = 150; return p; }()), false},
        {"신고가 돌파", "above an older high only", closes([&] { auto p = oldHigh; p.back() = 101; return p; }()),
         true},
        // Today's volume at least twice the average of the 20 days before.
        {"거래량 급증", "twice", closes(flatThen(21, 100, {}), flatThen(20, 500, {1000})), true},
        {"거래량 급증", "just under twice", closes(flatThen(21, 100, {}), flatThen(20, 500, {999})), false},
        {"거래량 급증", "twice the last week's only",
         closes(flatThen(21, 100, {}), flatThen(15, 1000, {500, 500, 500, 500, 500, 1000})), false},
        // The close under 95 % of its 20-day average: with 19 days at 100,
        // 94 is 94.2 % of the average and 95 is 95.2 %.
        {"이격도 과매도", "94.2 %", closes(flatThen(19, 100, {94})), true},
        {"이격도 과매도", "95.2 %", closes(flatThen(19, 100, {95})), false},
        // The 5-, 20- and 60-day averages fall into order today.
        {"정배열 초기", "ordered today", closes(flatThen(60, 100, {200})), true},
        {"정배열 초기", "ordered for days", closes(rising), false},
        {"정배열 초기", "level", closes(flatThen(61, 100, {})), false},
    };
    std::set<std::string> tried;
    for (const Case& c : cases) {
        const kivservers::StockSearch* search = kivservers::findStockSearch(c.search);
        ASSERT_NE(search, nullptr) << c.search;
        EXPECT_EQ(search->meets(c.days), c.meets) << c.search << ": " << c.what;
        tried.insert(c.search);
    }
    // Every search the list offers is among the cases.
    EXPECT_EQ(tried.size(), kivservers::stockSearches().size());
    EXPECT_EQ(kivservers::findStockSearch("테마"), nullptr);
}

// Every search the stand-in offers lists exactly the stocks that meet it on
// the day bars their charts get, today's so far included: a stock it lists
// shows what the search's name says, a stock it leaves out does not.
TEST(MarketData, SearchesListTheStocksThatMeetThem)
{
    int listed = 0, leftOut = 0;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        const TestClock wall = at(10, 40, 0);
        Market market(wall, seed);
        for (int round = 0; round < 2; ++round) {
            const auto names = market.request("TRN05001", {"1"});
            ASSERT_EQ(names->OutArrayList.RecordCount(), int(kivservers::stockSearches().size()));
            std::map<std::string, std::vector<Bar>> days;
            for (const kivservers::Instrument& inst : MarketData::instruments())
                if (inst.market == 1)
                    days[inst.code] = dayBars(market, 1, inst.code, kivservers::kSearchDays);
            for (int i = 0; i < names->OutArrayList.RecordCount(); ++i) {
                const std::string name = names->OutArrayByName("전략명")->AsString(i);
                SCOPED_TRACE(name + " seed " + std::to_string(seed) + " round " + std::to_string(round));
                const kivservers::StockSearch* search = kivservers::findStockSearch(name);
                ASSERT_NE(search, nullptr);
                const auto found = market.request("TRN05002", {"1", "1", name});
                EXPECT_EQ(found->OutFieldByName("날짜").AsInteger(), market.data.today());
                EXPECT_EQ(found->OutFieldByName("시간").AsInteger(), market.data.clock().time());
                std::set<std::string> codes;
                for (int r = 0; r < found->OutArrayList.RecordCount(); ++r)
                    codes.insert(found->OutArrayByName("종목코드")->AsString(r));
                for (const auto& [code, bars] : days) {
                    ASSERT_EQ(bars.size(), std::size_t(kivservers::kSearchDays));
                    EXPECT_EQ(codes.count(code) == 1, search->meets(bars)) << code;
                    ++(codes.count(code) ? listed : leftOut);
                }
                EXPECT_LE(codes.size(), days.size());
            }
            wall.advance(hours(4) + minutes(45)); // to 15:25
        }
    }
    EXPECT_GT(listed, 0);
    EXPECT_GT(leftOut, 0);
}

// Futures show their open interest and its change since yesterday as one
// series: the change is today's open interest less yesterday's, all day
// long; their basis is their price less their index's.
TEST(MarketData, FuturesOpenInterestChangeIsTodayLessYesterday)
{
    const TestClock wall = at(9, 0, 0);
    Market market(wall);
    std::set<std::int64_t> yesterdays;
    for (const char* code : {"10100000", "K2FA0200"}) { // the continuous contract follows the front month
        SCOPED_TRACE(code);
        const auto first = market.push("TRN02004", code);
        ASSERT_NE(first, nullptr);
        yesterdays.insert(first->OutFieldByName("미결제").AsInt64() - first->OutFieldByName("전미결제").AsInt64());
        EXPECT_LT(std::abs(first->OutFieldByName("전미결제").AsInt64()), 1000); // one trade in
    }
    ASSERT_EQ(yesterdays.size(), 1u);
    const std::int64_t yesterday = *yesterdays.begin(), usual = market.data.instrument("10100000", 4).openInterest;
    EXPECT_GT(yesterday, usual * 8 / 10);
    EXPECT_LT(yesterday, usual * 12 / 10);
    std::set<std::int64_t> changes;
    for (int step = 0; step < 12; ++step) { // to 15:00
        wall.advance(minutes(30));
        const auto board = market.push("TRN02004", "10100000");
        ASSERT_NE(board, nullptr);
        const auto field = [&](const char* name) { return board->OutFieldByName(name).AsInt64(); };
        const std::int64_t now = field("미결제"), change = field("전미결제");
        EXPECT_EQ(now - change, yesterday) << step;
        EXPECT_LT(std::abs(change), now / 20) << step;
        changes.insert(change);
        // The basis and the index it is counted from.
        const auto index = market.push("TRN02002", "051");
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(field("K200"), index->OutFieldByName("현재가").AsInt64());
        EXPECT_EQ(field("BASIS"), field("현재가") - field("K200"));
        EXPECT_LE(std::abs(field("BASIS") - 60), 3);
    }
    EXPECT_GT(changes.size(), 1u); // it moves with the trades

    // Day by day the futures follow their index, the basis above it.
    const std::vector<Bar> futures = dayBars(market, 4, "10100000", 500), index = dayBars(market, 2, "051", 500);
    ASSERT_EQ(futures.size(), index.size());
    for (std::size_t d = 0; d < futures.size(); ++d) {
        EXPECT_EQ(futures[d].date, index[d].date);
        EXPECT_LE(std::abs(futures[d].close - index[d].close - 60), 3) << futures[d].date;
    }
}

namespace {

// What one run of the stand-in serves, by kind, code, date and time: day
// bars, 1-minute bars, a stock's 60-tick bars, the investors' daily net
// buying, and the futures' open interest at the close (today's as it
// stands, and yesterday's: today's less its change).
struct Served {
    int today = 0, yesterday = 0;
    std::map<std::tuple<std::string, int, int>, std::vector<std::int64_t>> data;
};

// A run at 10:00, or at the last second of the session (`closing`).
Served serve(int date, bool closing)
{
    const TestClock wall = closing ? at(14, 30, 0, date) : at(10, 0, 0, date);
    Market market(wall);
    wall.advance(closing ? minutes(59) + seconds(59) : 0s);
    Served s;
    s.today = market.data.today();
    const auto put = [&s](const std::string& what, const Bar& b) {
        s.data[{what, b.date, b.time}] = {b.open, b.high, b.low, b.close, b.volume};
    };
    for (const Code& c : {Code{1, "005930"}, {2, "001"}, {4, "10100000"}}) {
        const std::vector<Bar> days = market.history(c.market, c.code, 5, 1, 20000);
        for (const Bar& b : days)
            put(std::string("days ") + c.code, b);
        s.yesterday = days.at(days.size() - 2).date;
        for (const Bar& b : market.history(c.market, c.code, 4, 1, 500))
            put(std::string("minutes ") + c.code, b);
        if (c.market == 1) { // an index's or futures' ticks are made of the same trades as their minutes
            for (const Bar& b : market.history(c.market, c.code, 2, 60, 500))
                put(std::string("ticks ") + c.code, b);
        }
        const auto flows = market.request("TRN03002", {std::to_string(c.market), c.code, "800"});
        for (int r = 0; r < flows->OutArrayList.RecordCount(); ++r) {
            const auto field = [&](const char* name) { return flows->OutArrayByName(name)->AsInt64(r); };
            s.data[{std::string("flows ") + c.code, int(field("시간")), 0}] = {field("데이터1"), field("데이터2"),
                                                                             field("데이터3"), field("데이터4")};
        }
    }
    const auto board = market.push("TRN02004", "10100000");
    EXPECT_NE(board, nullptr);
    if (board) {
        const std::int64_t now = board->OutFieldByName("미결제").AsInt64();
        s.data[{"open interest", s.today, 0}] = {now};
        s.data[{"open interest", s.yesterday, 0}] = {now - board->OutFieldByName("전미결제").AsInt64()};
    }
    return s;
}

} // namespace

// A day's data, once its session has closed, are served alike on every
// later day: runs of the stand-in on two dates serve the same day, minute
// and tick bars, net buying and open interest for every day both know,
// and the later run's yesterday is the earlier run's session as it closed
// (its open interest included). A session played on a Saturday or a Sunday
// follows Friday's close and is no day of a later history: Friday stays
// the yesterday of the weekend and of Monday.
TEST(MarketData, ADaysDataStayAsItsSessionClosed)
{
    // Tuesday's and Friday's runs at their session's last second.
    const Served tuesday = serve(20261215, true), wednesday = serve(20261216, false);
    const Served friday = serve(20261218, true), saturday = serve(20261219, false), monday = serve(20261221, false);
    struct Pair {
        const Served& earlier;
        const Served& later;
        int yesterday; // of the later run
    };
    for (const Pair& p : {Pair{tuesday, wednesday, 20261215}, Pair{friday, saturday, 20261218},
                          Pair{saturday, monday, 20261218}}) {
        SCOPED_TRACE(std::to_string(p.earlier.today) + " and " + std::to_string(p.later.today));
        EXPECT_EQ(p.later.yesterday, p.yesterday);
        const bool weekend = p.earlier.today != p.yesterday; // a Saturday's session
        std::map<std::string, int> common, ofYesterday;
        for (const auto& [key, values] : p.later.data) {
            const auto& [what, date, time] = key;
            EXPECT_FALSE(weekend && date == p.earlier.today) << what << " " << time;
            const auto it = p.earlier.data.find(key);
            if (date == p.later.today || it == p.earlier.data.end())
                continue;
            EXPECT_EQ(values, it->second) << what << " " << date << " " << time;
            ++common[what];
            ofYesterday[what] += date == p.yesterday ? 1 : 0;
        }
        // Every kind of data of every code, of its yesterday too: the whole
        // day's bars of the earlier run's closed session.
        EXPECT_EQ(common.size(), 11u);
        for (const auto& [what, n] : common) {
            EXPECT_GT(n, what.starts_with("days") ? 2700 : what.starts_with("flows") ? 700 : 0) << what;
            EXPECT_EQ(ofYesterday[what], what.starts_with("minutes") || what.starts_with("ticks") ? 390 : 1)
                << what;
        }
    }
}

// A sector or market index moves with its members: on every day its move
// lies between its members' moves, and so do its moves over a month and its
// day's high and low; today its every price does too.
TEST(MarketData, IndexesStayWithinTheirMembersMoves)
{
    const TestClock wall = at(13, 30, 0);
    Market market(wall);
    for (const auto& [marketNumber, code] :
         {std::pair{2, "001"}, {2, "005"}, {2, "013"}, {2, "051"}, {3, "201"}, {3, "249"}}) {
        SCOPED_TRACE(code);
        const kivservers::Instrument inst = market.data.instrument(code, marketNumber);
        ASSERT_GE(inst.members.size(), 2u);
        const std::vector<Bar> index = dayBars(market, 2, code, 600);
        std::vector<std::vector<Bar>> members;
        for (const std::string& m : inst.members)
            members.push_back(dayBars(market, 1, m, 600));
        // The index's move from day a to day b against its members' (a price
        // of the index is off by at most half a hundredth of a point).
        // (Its high and low need only stay inside: its high under the
        // highest of its members' highs, its low over the lowest low.)
        enum Side { Both, Under, Over };
        const auto within = [&](std::size_t a, std::size_t b, std::int64_t Bar::*price, Side side,
                                const std::string& what) {
            double lowest = 1e9, highest = -1e9;
            for (const auto& m : members) {
                ASSERT_EQ(m[b].date, index[b].date);
                const double move = double(m[b].*price) / double(m[a].close);
                lowest = std::min(lowest, move);
                highest = std::max(highest, move);
            }
            const double move = double(index[b].*price) / double(index[a].close);
            const double slack = 1.0 / double(index[a].close);
            if (side != Under) {
                EXPECT_GE(move, lowest - slack) << what << " " << index[b].date;
            }
            if (side != Over) {
                EXPECT_LE(move, highest + slack) << what << " " << index[b].date;
            }
        };
        double largestDay = 0;
        for (std::size_t d = 1; d < index.size(); ++d) {
            within(d - 1, d, &Bar::close, Both, "day");
            within(d - 1, d, &Bar::open, Both, "open");
            within(d - 1, d, &Bar::high, Under, "high");
            within(d - 1, d, &Bar::low, Over, "low");
            if (d >= 21) {
                within(d - 21, d, &Bar::close, Both, "month");
            }
            largestDay = std::max(largestDay, std::abs(double(index[d].close) / double(index[d - 1].close) - 1));
        }
        EXPECT_LT(largestDay, 0.08); // an index's calm, not a small stock's leaps

        // The board now: the index's change since yesterday between its
        // members' changes.
        for (int round = 0; round < 3; ++round) {
            const auto board = market.push("TRN02002", code);
            ASSERT_NE(board, nullptr);
            const std::int64_t price = board->OutFieldByName("현재가").AsInt64();
            const std::int64_t base = price - board->OutFieldByName("대비").AsInt64();
            double lowest = 1e9, highest = -1e9;
            for (const std::string& m : inst.members) {
                const auto member = market.push("TRN02001", m);
                ASSERT_NE(member, nullptr);
                const double move = double(member->OutFieldByName("현재가").AsInt64()) /
                                    double(member->OutFieldByName("기준가").AsInt64());
                lowest = std::min(lowest, move);
                highest = std::max(highest, move);
            }
            const double move = double(price) / double(base), slack = 1.0 / double(base);
            EXPECT_GE(move, lowest - slack) << round;
            EXPECT_LE(move, highest + slack) << round;
            wall.advance(minutes(40));
        }
        wall.advance(-minutes(120));
    }
}

// Day volumes follow their spread with no ceiling or floor showing through:
// no instrument has its largest or its smallest volume on two days, and a
// year's volume still fits its field.
TEST(MarketData, VolumesShowNoCap)
{
    Market market(at(15, 29, 0));
    std::vector<std::pair<int, std::string>> codes = {{2, "001"}, {2, "005"}, {2, "201"}, {4, "10100000"}};
    for (const kivservers::Instrument& inst : MarketData::instruments())
        if (inst.market == 1)
            codes.emplace_back(1, inst.code);
    for (const auto& [marketNumber, code] : codes) {
        SCOPED_TRACE(code);
        std::vector<Bar> days = dayBars(market, marketNumber, code, 2600); // ten years
        days.pop_back(); // today's is not over
        ASSERT_EQ(days.size(), 2599u);
        const auto [low, high] = std::minmax_element(
            days.begin(), days.end(), [](const Bar& a, const Bar& b) { return a.volume < b.volume; });
        const auto daysOf = [&days](std::int64_t volume) {
            return std::count_if(days.begin(), days.end(), [volume](const Bar& b) { return b.volume == volume; });
        };
        EXPECT_EQ(daysOf(high->volume), 1) << high->volume;
        EXPECT_EQ(daysOf(low->volume), 1) << low->volume;
        for (const Bar& year : market.history(marketNumber, code, 8, 1, 100)) {
            EXPECT_GT(year.volume, 0) << year.date;
            EXPECT_LT(year.volume, std::int64_t(INT32_MAX)) << year.date;
        }
    }
}
