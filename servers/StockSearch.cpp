#include "StockSearch.h"

#include <algorithm>

namespace kivservers {

namespace {

// Averages are compared as sums (a > b as sumA * nB > sumB * nA), exactly.
struct Average {
    std::int64_t sum;
    std::int64_t n;
    bool operator>(const Average& other) const { return sum * other.n > other.sum * n; }
};

// The simple average of the closes of the `n` days ending with day `day`.
Average closes(const std::vector<Bar>& days, std::size_t day, std::size_t n)
{
    std::int64_t sum = 0;
    for (std::size_t d = day + 1 - n; d <= day; ++d)
        sum += days[d].close;
    return {sum, std::int64_t(n)};
}

// The 20-day average above the 60-day one: the averages of the day chart's
// golden and dead crosses.
bool twentyAboveSixty(const std::vector<Bar>& days, std::size_t day)
{
    return closes(days, day, 20) > closes(days, day, 60);
}

// The short averages over the long ones in order: 5 over 20 over 60.
bool aligned(const std::vector<Bar>& days, std::size_t day)
{
    return closes(days, day, 5) > closes(days, day, 20) && closes(days, day, 20) > closes(days, day, 60);
}

// A golden cross today: the 20-day average of closes rose above the 60-day
// one, which it was not above yesterday.
bool goldenCross(const std::vector<Bar>& days)
{
    const std::size_t t = days.size() - 1;
    return days.size() > 60 && twentyAboveSixty(days, t) && !twentyAboveSixty(days, t - 1);
}

// A new high: today's close above every close of the 52 weeks before.
bool newHigh(const std::vector<Bar>& days)
{
    constexpr std::size_t window = kSearchDays - 1;
    if (days.size() <= window)
        return false;
    const auto before = days.end() - 1;
    const auto highest = std::max_element(before - window, before,
                                          [](const Bar& a, const Bar& b) { return a.close < b.close; });
    return days.back().close > highest->close;
}

// A volume surge: today's volume at least twice the average of the 20 days
// before.
bool volumeSurge(const std::vector<Bar>& days)
{
    constexpr std::size_t window = 20;
    if (days.size() <= window)
        return false;
    std::int64_t sum = 0;
    for (auto d = days.end() - 1 - window; d != days.end() - 1; ++d)
        sum += d->volume;
    return days.back().volume * std::int64_t(window) >= 2 * sum;
}

// Oversold by the disparity: today's close below 95 % of its 20-day
// average.
bool disparityOversold(const std::vector<Bar>& days)
{
    if (days.size() < 20)
        return false;
    const Average ma20 = closes(days, days.size() - 1, 20);
    return Average{95 * ma20.sum, 100 * ma20.n} > Average{days.back().close, 1};
}

// The averages just lined up: in order today and not yesterday.
bool alignmentBegun(const std::vector<Bar>& days)
{
    const std::size_t t = days.size() - 1;
    return days.size() > 60 && aligned(days, t) && !aligned(days, t - 1);
}

} // namespace

const std::vector<StockSearch>& stockSearches()
{
    static const std::vector<StockSearch> searches = {
        {"골든크로스", goldenCross},      {"신고가 돌파", newHigh},         {"거래량 급증", volumeSurge},
        {"이격도 과매도", disparityOversold}, {"정배열 초기", alignmentBegun},
    };
    return searches;
}

const StockSearch* findStockSearch(const std::string& name)
{
    for (const StockSearch& s : stockSearches())
        if (name == s.name)
            return &s;
    return nullptr;
}

} // namespace kivservers
