#include "PricePath.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <utility>

namespace kivservers {

namespace {

using namespace std::chrono;

// A small, fast generator (splitmix64): the data are made anew on every
// request, so the walk of a day must cost little.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Near-normal with unit variance (the sum of four uniforms); its tails
    // end at 3.46, so no single step is ever wild.
    // The four uniforms are the four 16-bit parts of one draw.
    double normal()
    {
        const std::uint64_t v = next();
        double sum = 0;
        for (int part = 0; part < 4; ++part)
            sum += double((v >> (16 * part)) & 0xffff) + 0.5;
        return (sum * 0x1.0p-16 - 2.0) * 1.7320508075688772;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t m_state;
};

std::uint64_t mix(std::uint64_t a, std::uint64_t b) { return Random(a * 0x100000001b3ull ^ b).next(); }

std::uint64_t hashText(const std::string& text)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

int dateNumber(year_month_day d)
{
    return int(d.year()) * 10000 + int(unsigned(d.month())) * 100 + int(unsigned(d.day()));
}

sys_days fromNumber(int date)
{
    return sys_days(year_month_day{year(date / 10000), month(unsigned(date / 100 % 100)), day(unsigned(date % 100))});
}

// Prices on the tick grid of their own band: down, up and to the nearest.
std::int64_t floorTick(int market, double v)
{
    const auto whole = static_cast<std::int64_t>(std::floor(v));
    const std::int64_t down = whole - whole % tickSize(market, std::max<std::int64_t>(whole, 1));
    return std::max(down, tickSize(market, 1));
}

std::int64_t ceilTick(int market, double v)
{
    const std::int64_t down = floorTick(market, v);
    return static_cast<double>(down) >= v ? down : down + tickSize(market, down);
}

std::int64_t roundTick(int market, double v)
{
    const std::int64_t down = floorTick(market, v);
    const std::int64_t up = down + tickSize(market, down);
    return v - static_cast<double>(down) < static_cast<double>(up) - v ? down : up;
}

// The daily price limit: 30 % either side of the previous close.
std::int64_t upperLimit(int market, std::int64_t previous) { return floorTick(market, double(previous) * 1.3); }
std::int64_t lowerLimit(int market, std::int64_t previous) { return ceilTick(market, double(previous) * 0.7); }

constexpr int kFirstYear = 1990;
// The day on which every walk closes at its instrument's base: the walks
// are laid from it, backwards and forwards, so no day depends on the day
// the data are asked on.
constexpr int kAnchorDate = 20260102;
// The pull of the walk towards its long trend, per day.
constexpr double kReversion = 0.003;
// Futures turnover: won per contract and hundredth of a point.
constexpr std::int64_t kFuturesMoneyPerPoint = 2500;

// A day's volume: the usual one, spread by chance and swollen by the size of
// the day's move, and at least one share per trade of the session. Nothing
// caps it: its tail is that of the spread (a near-normal one ends at 3.46).
std::int64_t dayVolume(std::int64_t usual, double normal, double move)
{
    return kSessionSeconds + std::llround(double(usual) * std::exp(0.35 * normal) * (1 + 5 * std::abs(move)));
}

// Merges a later bar (or trade) into `bar`: the range widens, the close and
// the date follow it, the volumes add up.
void extend(Bar& bar, const Bar& later)
{
    bar.date = later.date;
    bar.high = std::max(bar.high, later.high);
    bar.low = std::min(bar.low, later.low);
    bar.close = later.close;
    bar.volume += later.volume;
}

int timeOfSecond(int second) // HHMMSS00 of a second of the day
{
    return ((second / 3600 * 100 + second / 60 % 60) * 100 + second % 60) * 100;
}

} // namespace

int tradeTime(int trade) { return timeOfSecond(kOpenSecond + trade); }

std::int64_t tickSize(int market, std::int64_t price)
{
    if (market == 2 || market == 3)
        return 1;
    if (market == 4)
        return 5;
    // The stock price bands: below each bound, its tick.
    constexpr std::pair<std::int64_t, std::int64_t> bands[] = {{2000, 1},    {5000, 5},     {20000, 10},
                                                               {50000, 50},  {200000, 100}, {500000, 500}};
    for (const auto& [below, tick] : bands)
        if (price < below)
            return tick;
    return 1000;
}

// ---------------------------------------------------------------------------
// SessionClock

SessionClock::SessionClock(Now now)
    : m_now(now ? std::move(now) : Now([] { return system_clock::now(); })), m_start(m_now())
{
    const std::time_t t = system_clock::to_time_t(m_start);
    std::tm local{};
    localtime_r(&t, &local);
    m_today = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    const double fraction = duration<double>(m_start - system_clock::from_time_t(t)).count();
    const double second = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + fraction;
    const double lastStart = kOpenSecond + kSessionSeconds - 30 * 60;
    m_startElapsed = second >= kOpenSecond && second < lastStart ? second - kOpenSecond : 2 * 3600;
}

double SessionClock::elapsed() const
{
    const double e = m_startElapsed + duration<double>(m_now() - m_start).count();
    return std::clamp(e, 0.0, double(kSessionSeconds));
}

int SessionClock::trades() const
{
    return std::clamp(static_cast<int>(std::floor(elapsed())) + 1, 1, kSessionSeconds);
}

int SessionClock::time() const
{
    const auto centis = static_cast<int>(std::min(elapsed(), kSessionSeconds - 0.01) * 100);
    return timeOfSecond(kOpenSecond + centis / 100) + centis % 100;
}

// ---------------------------------------------------------------------------
// PricePath

// Today's trades with their running totals, made once.
struct PricePath::Today {
    Session session;
    std::vector<std::int64_t> high, low, volume, money, foreign, institution, openInterest;
};

PricePath::PricePath(Instrument instrument, std::uint32_t seed, int today, Source source)
    : m_instrument(std::move(instrument)), m_marketSeed(mix(seed, 0x7e44)),
      m_seed(mix(seed, hashText(m_instrument.pathOf.empty() ? m_instrument.code : m_instrument.pathOf))),
      m_source(std::move(source))
{
    const int market = m_instrument.market;
    // The weekdays from the first day up to the anchor day or today,
    // whichever is later; the history is those before today, then today.
    std::vector<int> chain;
    const sys_days end = std::max(fromNumber(today), fromNumber(kAnchorDate));
    for (sys_days d = sys_days(year(kFirstYear) / January / 1); d <= end; d += std::chrono::days(1))
        if (const unsigned w = weekday(d).c_encoding(); w != 0 && w != 6)
            chain.push_back(dateNumber(year_month_day(d)));
    const auto past = static_cast<std::size_t>(std::lower_bound(chain.begin(), chain.end(), today) - chain.begin());
    const std::size_t count = past + 1;

    // Paths of another day cannot be followed; such a path walks alone.
    const auto sameDays = [count](const std::shared_ptr<const PricePath>& other) {
        return other && other->m_days.size() == count;
    };
    if (!m_source.members.empty() && std::all_of(m_source.members.begin(), m_source.members.end(), sameDays))
        basketDays();
    else if (sameDays(m_source.underlying))
        underlyingDays();
    else {
        m_source = {};
        walkDays(chain, past, today);
    }
    if (market == 4)
        openInterestDays();

    // Today's trades and their running totals. The investors' mood changes
    // by the minute; their net buying is drawn towards the day's, which it
    // reaches with the last trade, at the pace of the trades.
    m_today = std::make_unique<Today>();
    Today& t = *m_today;
    t.session.date = today;
    Work work;
    prices(count - 1, t.session.price, work);
    quantities(count - 1, t.session.quantity, work);
    const std::size_t n = t.session.price.size();
    for (auto* v : {&t.high, &t.low, &t.volume, &t.money, &t.foreign, &t.institution, &t.openInterest})
        v->resize(n);
    Random flows(mix(daySeed(today), 0xf1006));
    const std::int64_t unit = market == 2 || market == 3 ? kSectorMoneyPerVolume : 1;
    double foreign = 0, institution = 0, foreignRate = 0, institutionRate = 0;
    std::int64_t openInterest = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::int64_t p = t.session.price[k], q = t.session.quantity[k];
        t.high[k] = k ? std::max(t.high[k - 1], p) : p;
        t.low[k] = k ? std::min(t.low[k - 1], p) : p;
        t.volume[k] = (k ? t.volume[k - 1] : 0) + q;
        const std::int64_t money = market == 4 ? q * p * kFuturesMoneyPerPoint
                                   : unit > 1  ? q * unit
                                               : q * p;
        t.money[k] = (k ? t.money[k - 1] : 0) + money;
        if (k % 60 == 0) {
            foreignRate = 0.15 * flows.normal();
            institutionRate = 0.15 * flows.normal();
        }
        foreign += double(q * unit) * foreignRate;
        institution += double(q * unit) * institutionRate;
        t.foreign[k] = std::llround(foreign);
        t.institution[k] = std::llround(institution);
        // Some trades open new positions, some close old ones.
        if (market == 4 && flows.below(4) == 0)
            openInterest += flows.below(2) ? q : -q;
        t.openInterest[k] = openInterest;
    }
    const InvestorFlow day = dayFlow(count - 1);
    const std::int64_t dayOpenInterest = market == 4 ? m_openInterest[count - 1] - yesterdayOpenInterest() : 0;
    const std::int64_t rawForeign = t.foreign.back(), rawInstitution = t.institution.back();
    const std::int64_t rawOpenInterest = t.openInterest.back();
    const double volume = double(t.volume.back());
    for (std::size_t k = 0; k < n; ++k) {
        const double done = double(t.volume[k]) / volume;
        t.foreign[k] += std::llround(double(day.foreign - rawForeign) * done);
        t.institution[k] += std::llround(double(day.institution - rawInstitution) * done);
        t.openInterest[k] += std::llround(double(dayOpenInterest - rawOpenInterest) * done);
    }
}

// The move of day `date`, drawn for the day and pulled a little towards
// the walk's trend, which grows 6 % a year through the base on the anchor
// day: from the close before it, or (`backwards`) back from its own close.
double PricePath::dayMove(std::int64_t from, int date, bool backwards) const
{
    Random walk(mix(daySeed(date), 0xc105e));
    const double trend = std::log(double(m_instrument.base)) +
                         0.06 / 365.25 * double((fromNumber(date) - fromNumber(kAnchorDate)).count());
    const double pull = kReversion * (std::log(double(from)) - trend);
    return std::clamp(m_instrument.sigma * walk.normal() + (backwards ? pull : -pull), -0.25, 0.25);
}

// Closes: the anchor day's is the base; the days before it are walked
// backwards from it, the days after it forwards. Today's is the chain's
// when today is one of its days, else (a session on a Saturday or a
// Sunday) one more day's move from the last close before it. Each day opens
// near the close before it and ranges a little beyond its open and close,
// within the price limit.
void PricePath::walkDays(const std::vector<int>& chain, std::size_t past, int today)
{
    const int market = m_instrument.market;
    const Instrument& inst = m_instrument;
    const auto anchor =
        static_cast<std::size_t>(std::lower_bound(chain.begin(), chain.end(), kAnchorDate) - chain.begin());
    std::vector<std::int64_t> close(chain.size());
    close[anchor] = inst.base;
    for (std::size_t d = anchor; d-- > 0;)
        close[d] = roundTick(market, double(close[d + 1]) / (1 + dayMove(close[d + 1], chain[d + 1], true)));
    for (std::size_t d = anchor + 1; d < chain.size(); ++d)
        close[d] = roundTick(market, double(close[d - 1]) * (1 + dayMove(close[d - 1], chain[d], false)));
    std::vector<int> dates(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(past));
    dates.push_back(today);
    if (past >= chain.size() || chain[past] != today) {
        close.resize(std::max(close.size(), past + 1));
        const std::int64_t previous = close[past ? past - 1 : 0];
        close[past] = roundTick(market, double(previous) * (1 + dayMove(previous, today, false)));
    }

    m_days.resize(dates.size());
    for (std::size_t d = 0; d < dates.size(); ++d) {
        Random r(mix(daySeed(dates[d]), 0xba5));
        const std::int64_t previous = close[d == 0 ? 0 : d - 1];
        const std::int64_t upper = upperLimit(market, previous), lower = lowerLimit(market, previous);
        Bar& bar = m_days[d];
        bar.date = dates[d];
        bar.close = std::clamp(close[d], lower, upper);
        bar.open = std::clamp(roundTick(market, double(previous) * (1 + 0.3 * inst.sigma * r.normal())), lower, upper);
        bar.high = std::min(upper, ceilTick(market, double(std::max(bar.open, bar.close)) *
                                                        (1 + 0.45 * inst.sigma * std::abs(r.normal()))));
        bar.low = std::max(lower, floorTick(market, double(std::min(bar.open, bar.close)) *
                                                        (1 - 0.45 * inst.sigma * std::abs(r.normal()))));
        bar.volume = dayVolume(inst.volume, r.normal(), double(bar.close) / double(previous) - 1);
    }
}

template <class Price>
double PricePath::basket(const Price& price) const
{
    double v = 0;
    for (std::size_t i = 0; i < m_weights.size(); ++i)
        v += m_weights[i] * double(price(i));
    return v;
}

// An index of its members: a fixed number of shares of each, as many as
// make the members weigh alike at the anchor day's close, where the index
// stands at its base. Its every trade is the value of the shares at that
// second; so is its open and its close, and (its members making their
// highs and lows at the same seconds) its high and its low. So its moves
// over any days, and today's every move, lie between its members' moves.
void PricePath::basketDays()
{
    const auto& members = m_source.members;
    const double base = double(m_instrument.base);
    m_weights.clear();
    for (const auto& m : members)
        m_weights.push_back(base / (double(members.size()) * double(m->m_instrument.base)));
    // Its volume swells and ebbs with its members'.
    const auto volume = [&](std::size_t d) {
        double busy = 0;
        for (const auto& m : members)
            busy += double(m->m_days[d].volume) / double(std::max<std::int64_t>(m->m_instrument.volume, 1));
        return kSessionSeconds + std::llround(double(m_instrument.volume) * busy / double(members.size()));
    };
    m_days.resize(members.front()->m_days.size());
    for (std::size_t d = 0; d < m_days.size(); ++d) {
        const auto level = [&](std::int64_t Bar::*price) {
            return std::llround(basket([&](std::size_t i) { return members[i]->m_days[d].*price; }));
        };
        m_days[d] = Bar{members.front()->m_days[d].date, 0, level(&Bar::open), level(&Bar::high),
                        level(&Bar::low), level(&Bar::close), volume(d)};
    }
}

// Futures: their index's every price plus the basis, on their own tick; a
// volume of their own.
void PricePath::underlyingDays()
{
    const PricePath& index = *m_source.underlying;
    m_days = index.m_days;
    for (std::size_t d = 0; d < m_days.size(); ++d) {
        Bar& bar = m_days[d];
        for (std::int64_t Bar::*price : {&Bar::open, &Bar::high, &Bar::low, &Bar::close})
            bar.*price = withBasis(bar.*price);
        const std::int64_t previous = d ? m_days[d - 1].close : bar.open;
        Random r(mix(daySeed(bar.date), 0xba5));
        bar.volume = dayVolume(m_instrument.volume, r.normal(), double(bar.close) / double(previous) - 1);
    }
}

// Open interest runs on from day to day from the usual one on the first
// day, each day's change drawn for the day and pulled towards the usual.
void PricePath::openInterestDays()
{
    const double usual = double(m_instrument.openInterest);
    m_openInterest.resize(m_days.size());
    for (std::size_t d = 0; d < m_days.size(); ++d) {
        if (d == 0) {
            m_openInterest[d] = m_instrument.openInterest;
            continue;
        }
        Random r(mix(daySeed(m_days[d].date), 0x01e7));
        const double previous = double(m_openInterest[d - 1]);
        m_openInterest[d] =
            std::max<std::int64_t>(1, std::llround(previous + 0.1 * (usual - previous) + 0.01 * usual * r.normal()));
    }
}

InvestorFlow PricePath::dayFlow(std::size_t index) const
{
    const std::int64_t unit = market() == 2 || market() == 3 ? kSectorMoneyPerVolume : 1;
    Random r(mix(daySeed(m_days[index].date), 0xf1005));
    const double volume = double(m_days[index].volume * unit);
    const std::int64_t foreign = std::llround(volume * 0.06 * r.normal());
    return InvestorFlow{foreign, std::llround(volume * 0.06 * r.normal())};
}

std::int64_t PricePath::withBasis(std::int64_t indexPrice) const
{
    return roundTick(m_instrument.market, double(indexPrice + m_instrument.basis));
}

PricePath::PricePath(Instrument instrument, std::uint32_t seed, int today)
    : PricePath(std::move(instrument), seed, today, Source{})
{
}

PricePath::~PricePath() = default;

std::uint64_t PricePath::daySeed(int date) const { return mix(m_seed, static_cast<std::uint64_t>(date)); }

std::vector<Bar> PricePath::days(int count, int trades) const
{
    const std::size_t n = std::min(m_days.size(), static_cast<std::size_t>(std::max(count, 0)));
    std::vector<Bar> out(m_days.end() - static_cast<std::ptrdiff_t>(n), m_days.end());
    if (!out.empty())
        out.back() = today(trades);
    return out;
}

const Bar& PricePath::yesterday() const { return m_days[m_days.size() >= 2 ? m_days.size() - 2 : 0]; }

Bar PricePath::today(int trades) const
{
    const Today& t = *m_today;
    const auto k = static_cast<std::size_t>(std::clamp(trades, 1, kSessionSeconds) - 1);
    return Bar{t.session.date, 0, t.session.price[0], t.high[k], t.low[k], t.session.price[k], t.volume[k]};
}

std::int64_t PricePath::tradePrice(int trade) const
{
    return m_today->session.price[static_cast<std::size_t>(std::clamp(trade, 0, kSessionSeconds - 1))];
}

std::int64_t PricePath::tradeQuantity(int trade) const
{
    return m_today->session.quantity[static_cast<std::size_t>(std::clamp(trade, 0, kSessionSeconds - 1))];
}

std::int64_t PricePath::todayMoney(int trades) const
{
    return m_today->money[static_cast<std::size_t>(std::clamp(trades, 1, kSessionSeconds) - 1)];
}

std::int64_t PricePath::openInterest(int trades) const
{
    return yesterdayOpenInterest() +
           m_today->openInterest[static_cast<std::size_t>(std::clamp(trades, 1, kSessionSeconds) - 1)];
}

std::int64_t PricePath::yesterdayOpenInterest() const
{
    return m_openInterest.empty() ? 0 : m_openInterest[m_openInterest.size() >= 2 ? m_openInterest.size() - 2 : 0];
}

InvestorFlow PricePath::todayFlow(int trades) const
{
    const auto k = static_cast<std::size_t>(std::clamp(trades, 1, kSessionSeconds) - 1);
    return {m_today->foreign[k], m_today->institution[k]};
}

std::vector<std::pair<Bar, InvestorFlow>> PricePath::dailyFlows(int count, int trades) const
{
    std::vector<std::pair<Bar, InvestorFlow>> out;
    const std::size_t n = std::min(m_days.size(), static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t d = m_days.size() - n; d < m_days.size(); ++d) {
        if (d + 1 == m_days.size()) {
            out.emplace_back(today(trades), todayFlow(trades));
            break;
        }
        out.emplace_back(m_days[d], dayFlow(d));
    }
    return out;
}

Session PricePath::session(std::size_t index) const
{
    if (index + 1 >= m_days.size())
        return m_today->session;
    Session s;
    Work work;
    makeSession(index, s, work);
    return s;
}

void PricePath::makeSession(std::size_t index, Session& into, Work& work) const
{
    into.date = m_days[index].date;
    prices(index, into.price, work);
    quantities(index, into.quantity, work);
}

void PricePath::prices(std::size_t index, std::vector<std::int64_t>& p, Work& work) const
{
    constexpr int n = kSessionSeconds;
    const bool today = index + 1 == m_days.size();
    if (const auto& underlying = m_source.underlying) {
        if (today)
            p = underlying->m_today->session.price;
        else
            underlying->prices(index, p, work);
        for (std::int64_t& v : p)
            v = withBasis(v);
        return;
    }
    p.resize(n);
    if (const auto& members = m_source.members; !members.empty()) {
        // The shares of each member at its price, added up member by member
        // in the order basket() adds them.
        work.sum.assign(n, 0.0);
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (!today)
                members[i]->prices(index, work.member, work);
            const std::vector<std::int64_t>& trades = today ? members[i]->m_today->session.price : work.member;
            for (std::size_t k = 0; k < p.size(); ++k)
                work.sum[k] += m_weights[i] * double(trades[k]);
        }
        for (std::size_t k = 0; k < p.size(); ++k)
            p[k] = std::llround(work.sum[k]);
        return;
    }

    // Anchors in time order: the open, the high and the low at the
    // market's turning points of the day, the close; between two anchors a
    // random bridge, kept inside the day's range.
    const Bar& day = m_days[index];
    const int market = m_instrument.market;
    Random turns(mix(m_marketSeed, static_cast<std::uint64_t>(day.date)));
    int atHigh = 1 + turns.below(n - 2), atLow = 1 + turns.below(n - 2);
    if (atLow == atHigh)
        atLow = atHigh == 1 ? 2 : atHigh - 1;
    Random r(daySeed(day.date));
    std::pair<int, std::int64_t> anchors[] = {{0, day.open}, {atHigh, day.high}, {atLow, day.low}, {n - 1, day.close}};
    std::sort(std::begin(anchors), std::end(anchors));
    const double high = double(day.high), low = double(day.low);
    // Steps small enough that the bridges mostly stay inside the range on
    // their own (a walk pinned at a bound looks flat on a chart).
    const double step = 0.45 * (high - low) / std::sqrt(double(n));
    // A day within one price band has one tick.
    const std::int64_t tickSteps = tickSize(market, day.low);
    const auto tick = double(tickSteps);
    const bool oneTick = tickSize(market, day.high) == tickSize(market, day.low);
    std::vector<double>& walk = work.walk;
    for (std::size_t a = 0; a + 1 < std::size(anchors); ++a) {
        const auto [from, fromPrice] = anchors[a];
        const auto [to, toPrice] = anchors[a + 1];
        const int length = to - from;
        walk.resize(static_cast<std::size_t>(length) + 1);
        walk[0] = 0;
        for (int j = 1; j <= length; ++j)
            walk[std::size_t(j)] = walk[std::size_t(j) - 1] + step * r.normal();
        const double perStep = 1.0 / double(length), rise = double(toPrice - fromPrice), end = walk.back();
        p[std::size_t(from)] = fromPrice;
        for (int j = 1; j < length; ++j) {
            const double f = double(j) * perStep;
            double v = double(fromPrice) + rise * f + walk[std::size_t(j)] - f * end;
            for (int i = 0; i < 4 && (v > high || v < low); ++i)
                v = v > high ? 2 * high - v : 2 * low - v;
            v = std::clamp(v, low, high);
            if (oneTick) { // to the nearest tick, a half up, as roundTick()
                p[std::size_t(from + j)] = static_cast<std::int64_t>(v / tick + 0.5) * tickSteps;
            } else {
                p[std::size_t(from + j)] = roundTick(market, v);
            }
        }
    }
    p[n - 1] = day.close;
}

// Quantities: at least one each, the rest of the day's volume spread with
// more at the open and the close.
void PricePath::quantities(std::size_t index, std::vector<std::int64_t>& q, Work& work) const
{
    constexpr int n = kSessionSeconds;
    Random r(mix(daySeed(m_days[index].date), 0x9a4));
    std::vector<double>& weight = work.walk;
    weight.resize(n);
    double total = 0, opening = 1, closing = std::exp(-(n - 1) / 1800.0);
    const double decay = std::exp(-1 / 1800.0);
    for (int k = 0; k < n; ++k) {
        weight[std::size_t(k)] = (1 + 1.5 * opening + closing) * (0.3 + 1.4 * r.uniform());
        total += weight[std::size_t(k)];
        opening *= decay;
        closing /= decay;
    }
    const std::int64_t rest = m_days[index].volume - n;
    q.resize(n);
    double sum = 0;
    std::int64_t given = 0;
    for (int k = 0; k < n; ++k) {
        sum += weight[std::size_t(k)];
        const std::int64_t upTo = k == n - 1 ? rest : std::llround(double(rest) * sum / total);
        q[std::size_t(k)] = 1 + upTo - given;
        given = upTo;
    }
}

std::vector<Bar> PricePath::periodBars(Period period, int count, int trades) const
{
    const auto key = [period](int date) {
        switch (period) {
        case Period::Week: {
            const sys_days d = fromNumber(date);
            return int((d - std::chrono::days((weekday(d).c_encoding() + 6) % 7)).time_since_epoch().count());
        }
        case Period::Month: return date / 100;
        case Period::Year: return date / 10000;
        }
        return date;
    };
    std::vector<Bar> out;
    int last = 0;
    for (const Bar& day : days(int(m_days.size()), trades)) {
        const int k = key(day.date);
        if (out.empty() || k != last)
            out.push_back(day);
        else
            extend(out.back(), day);
        last = k;
    }
    if (out.size() > static_cast<std::size_t>(std::max(count, 0)))
        out.erase(out.begin(), out.end() - std::max(count, 0));
    return out;
}

std::vector<Bar> PricePath::intradayBars(
    int count, int trades, const std::function<void(const Session&, int, std::vector<Bar>&)>& aggregate) const
{
    const auto wanted = static_cast<std::size_t>(std::max(count, 0));
    std::vector<std::vector<Bar>> newestFirst;
    std::size_t made = 0;
    Session past;
    Work work;
    for (std::size_t d = m_days.size(); d-- > 0 && made < wanted;) {
        std::vector<Bar> bars;
        if (d + 1 == m_days.size()) {
            aggregate(m_today->session, std::clamp(trades, 1, kSessionSeconds), bars);
        } else {
            makeSession(d, past, work);
            aggregate(past, kSessionSeconds, bars);
        }
        made += bars.size();
        newestFirst.push_back(std::move(bars));
    }
    std::vector<Bar> out;
    out.reserve(made);
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
        out.insert(out.end(), it->begin(), it->end());
    if (out.size() > wanted)
        out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(wanted));
    return out;
}

std::vector<Bar> PricePath::minuteBars(int step, int count, int trades) const
{
    step = std::max(step, 1);
    return intradayBars(count, trades, [step](const Session& s, int n, std::vector<Bar>& bars) {
        for (int k = 0; k < n; ++k) {
            // The bar a trade belongs to ends on the next multiple of the
            // step after the trade's minute, as the charts count it.
            const int minute = (kOpenSecond + k) / 60 + 1;
            const int end = (minute + step - 1) / step * step;
            const int stamp = (end / 60 * 100 + end % 60) * 10000;
            const std::int64_t p = s.price[std::size_t(k)], q = s.quantity[std::size_t(k)];
            const Bar trade{s.date, stamp, p, p, p, p, q};
            if (bars.empty() || bars.back().time != stamp)
                bars.push_back(trade);
            else
                extend(bars.back(), trade);
        }
    });
}

std::vector<Bar> PricePath::tickBars(int step, int count, int trades) const
{
    step = std::max(step, 1);
    return intradayBars(count, trades, [step](const Session& s, int n, std::vector<Bar>& bars) {
        for (int k = 0; k < n; ++k) {
            const std::int64_t p = s.price[std::size_t(k)], q = s.quantity[std::size_t(k)];
            const Bar trade{s.date, tradeTime(k), p, p, p, p, q};
            if (k % step == 0)
                bars.push_back(trade);
            else
                extend(bars.back(), trade);
        }
    });
}

} // namespace kivservers
