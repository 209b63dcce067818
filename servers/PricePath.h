#pragma once
// The stand-in market's prices: one price path per instrument, from which
// every period's history, today's session so far, the live ticks and the
// price board are all read, so that none of them can contradict another.
//
// The path is made in two levels. Day bars are a seeded walk laid on the
// calendar: each day's move is drawn from a seed of the instrument and the
// date, chained from a fixed anchor day on which the close is the
// instrument's base, backwards to 1990 and forwards from there. So a day's
// bars are the same on whatever day they are asked for, and today's session
// opens from yesterday's close. Each day stays within the daily price limit
// of the day before and has a plausible range. The trades of a day (one per
// second of the session) are made on demand from the day's own seed so that
// they open at the day's open, touch its high and its low, close at its
// close and add up to its volume: minute and tick bars are aggregates of
// those trades, and week, month and year bars aggregates of the day bars.
// Today is made like any other day; the session clock says how much of it
// has happened. Open interest and the investors' net buying of a day are
// drawn for the day alone as well, and today's trades run up to them.
//
// An index is not a walk of its own: it is a basket of its member stocks,
// so its opens, closes and its every trade are its members' moves
// averaged. Every stock makes the day's high and the day's low at the same
// two seconds of the session (the market's turning points of that day), so
// an index makes its high and its low there too: its day bars are its
// members' day bars averaged, and agree with its trades without them being
// made. Index futures trade on their index plus the basis.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kivservers {

// The session: 09:00:00 to 15:30:00, one trade at every whole second.
inline constexpr int kOpenSecond = 9 * 3600;
inline constexpr int kSessionSeconds = 6 * 3600 + 30 * 60;
// Sector turnover and net buying are in millions of won: this many per
// thousand shares traded.
inline constexpr std::int64_t kSectorMoneyPerVolume = 30;

struct Instrument {
    std::string code = {};
    std::string name = {};
    int market = 1;            // 1 stock, 2 KOSPI sector, 3 KOSDAQ sector, 4 futures
    int listing = 1;           // stocks: the master list's market, 1 KOSPI or 2 KOSDAQ
    std::int64_t base = 0;     // the close on the anchor day, in wire units (won, or hundredths)
    std::int64_t volume = 0;   // a usual day's volume (shares, thousand shares, contracts)
    double sigma = 0;          // a usual day's move, as a fraction of the price
    std::int64_t eps = 0;      // stocks: earnings and book value per share, in won
    std::int64_t bps = 0;
    std::int64_t openInterest = 0;  // futures: the usual open interest, that each day's tends to
    std::int64_t basis = 0;         // futures: premium over the index, hundredths
    std::string pathOf = {};   // the code whose path this one follows (a continuous contract)
    std::vector<std::string> members = {};  // an index: the stocks it is made of
    std::string underlying = {};   // futures: the index they trade on, plus the basis
};

// The time (HHMMSS00) of trade `trade` of a session.
int tradeTime(int trade);

// The tick size of a price in wire units: stocks by the exchange's price
// bands, sector indices 0.01 and futures 0.05 (as hundredths).
std::int64_t tickSize(int market, std::int64_t price);

struct Bar {
    int date = 0;   // YYYYMMDD
    int time = 0;   // HHMMSScc; 0 for day bars and longer
    std::int64_t open = 0, high = 0, low = 0, close = 0, volume = 0;
};

// The trades of one day: trade k at second k of the session.
struct Session {
    int date = 0;
    std::vector<std::int64_t> price;
    std::vector<std::int64_t> quantity;
};

// Net buying of the investor groups, in the instrument's volume unit
// (stocks: shares; sector indices: millions of won). Individuals take the
// other side of foreigners and institutions.
struct InvestorFlow {
    std::int64_t foreign = 0;
    std::int64_t institution = 0;
    std::int64_t individual() const { return -(foreign + institution); }
};

// The clock of the stand-in's session. Started within the session hours
// (with half an hour or more left) it follows the wall clock; started at
// any other hour it plays today's session from 11:00 on, at the wall
// clock's pace, so that the data always have a session to be live in.
class SessionClock {
public:
    using Now = std::function<std::chrono::system_clock::time_point()>;
    explicit SessionClock(Now now = {});

    // Today's date (YYYYMMDD, local) when the clock started.
    int today() const { return m_today; }
    // Seconds since the open, from 0 to kSessionSeconds (the close).
    double elapsed() const;
    bool closed() const { return elapsed() >= kSessionSeconds; }
    // Trades of today so far: the trade of every second begun (at least
    // the opening one).
    int trades() const;
    // The session time HHMMSScc, at most that of the last trade.
    int time() const;

private:
    Now m_now;
    std::chrono::system_clock::time_point m_start;
    double m_startElapsed = 0;
    int m_today = 0;
};

class PricePath {
public:
    // What a path is made of besides its own seed.
    struct Source {
        // An index: the paths of its members, held at equal weights as of
        // the anchor day's close (a fixed number of shares of each).
        std::vector<std::shared_ptr<const PricePath>> members = {};
        // Futures: the path of their index; the instrument's basis is added.
        std::shared_ptr<const PricePath> underlying = {};
    };

    // `today` is the date of today's session (YYYYMMDD); the history holds
    // the weekdays from 1990 up to the day before it. A session played on a
    // Saturday or a Sunday follows Friday's close, but it is no day of any
    // other day's history. The paths of a source were made for the same
    // day.
    PricePath(Instrument instrument, std::uint32_t seed, int today, Source source);
    PricePath(Instrument instrument, std::uint32_t seed, int today);
    ~PricePath();

    const Instrument& instrument() const { return m_instrument; }
    int market() const { return m_instrument.market; }

    // Day bars, oldest first, at most `count`, ending with today's after
    // `trades` trades.
    std::vector<Bar> days(int count, int trades) const;
    // Yesterday's day bar.
    const Bar& yesterday() const;
    // Today's bar after `trades` trades (1 .. kSessionSeconds).
    Bar today(int trades) const;
    // The quantity and the price of today's trade number `trade` (from 0).
    std::int64_t tradePrice(int trade) const;
    std::int64_t tradeQuantity(int trade) const;
    // Today's turnover after `trades` trades (stocks and futures in won,
    // sector indices in millions of won).
    std::int64_t todayMoney(int trades) const;
    // Futures: today's open interest after `trades` trades, and
    // yesterday's at its close.
    std::int64_t openInterest(int trades) const;
    std::int64_t yesterdayOpenInterest() const;

    // Bars of the history's periods, oldest first, at most `count`, ending
    // with today's after `trades` trades. Weeks start on Mondays; a week,
    // month or year bar carries the date of its last day.
    enum class Period { Week, Month, Year };
    std::vector<Bar> periodBars(Period period, int count, int trades) const;
    // Minute bars of `step` minutes, each stamped with the end of its
    // minutes (HHMM0000), the minutes counted from midnight.
    std::vector<Bar> minuteBars(int step, int count, int trades) const;
    // Bars of `step` trades each, counted from each day's first trade and
    // stamped with the time of their first trade.
    std::vector<Bar> tickBars(int step, int count, int trades) const;

    // The trades of day `index` of days().
    Session session(std::size_t index) const;

    // Net buying today after `trades` trades, and on each day with its day
    // bar (today's so far last), oldest first, at most `count` days.
    InvestorFlow todayFlow(int trades) const;
    std::vector<std::pair<Bar, InvestorFlow>> dailyFlows(int count, int trades) const;

private:
    struct Today;
    std::uint64_t daySeed(int date) const;
    // The day bars by the kind of path (today's whole day last). A walk is
    // laid on `chain`, the weekdays from the first day up to the anchor day
    // or today, whichever is later; the history is its first `past` days
    // and today.
    void walkDays(const std::vector<int>& chain, std::size_t past, int today);
    void basketDays();
    void underlyingDays();
    // A walk's move on day `date` from the close `from` of the day before,
    // or (`backwards`) back from the day's own close `from`.
    double dayMove(std::int64_t from, int date, bool backwards) const;
    // Futures: the open interest at the close of each day of the history.
    void openInterestDays();
    // The net buying of day `index` as it stands at the day's close.
    InvestorFlow dayFlow(std::size_t index) const;
    // The index's value at the members' prices price(i): shares of each
    // member at its price.
    template <class Price>
    double basket(const Price& price) const;
    // A price of the underlying index as a price of these futures.
    std::int64_t withBasis(std::int64_t indexPrice) const;
    // Buffers the trades of past days are made in, kept from day to day.
    struct Work {
        std::vector<std::int64_t> member;  // an index: a member's prices
        std::vector<double> sum;           // an index: the shares' value
        std::vector<double> walk;          // a walk's steps, or the weights of quantities
    };
    // The trades of day `index`, its prices and its quantities.
    void makeSession(std::size_t index, Session& into, Work& work) const;
    void prices(std::size_t index, std::vector<std::int64_t>& into, Work& work) const;
    void quantities(std::size_t index, std::vector<std::int64_t>& into, Work& work) const;
    // The bars of day `index` by `aggregate` (its trades, up to `trades`
    // for today), newest day first, until `count` bars are made.
    std::vector<Bar> intradayBars(int count, int trades,
                                  const std::function<void(const Session&, int, std::vector<Bar>&)>& aggregate) const;

    Instrument m_instrument;
    std::uint64_t m_marketSeed;  // the seed of the market's turning points
    std::uint64_t m_seed;
    Source m_source;
    std::vector<double> m_weights;  // an index: points per won of each member
    std::vector<Bar> m_days;   // the whole of today last
    std::vector<std::int64_t> m_openInterest;  // futures: at each day's close
    std::unique_ptr<Today> m_today;
};

} // namespace kivservers
