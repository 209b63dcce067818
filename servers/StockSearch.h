#pragma once
// The stock searches of the stand-in market: each a condition on a stock's
// day bars, so that a stock that a search finds shows on its own day chart
// what the search's name says.
#include <string>
#include <vector>

#include "PricePath.h"

namespace kivservers {

// The day bars a search reads: a year and a day.
inline constexpr int kSearchDays = 52 * 5 + 1;

struct StockSearch {
    const char* name;
    // Whether the stock of `days` (oldest first, today's so far last) meets
    // the condition today.
    bool (*meets)(const std::vector<Bar>& days);
};

// The searches, in the order the search list names them.
const std::vector<StockSearch>& stockSearches();

// The search of a name, or null.
const StockSearch* findStockSearch(const std::string& name);

} // namespace kivservers
