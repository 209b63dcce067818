#pragma once
// The trade list of a function's output object: an ordered list of trade
// records bound to the function's signal plot, its bar series and the trade
// settings of its catalogue entry. No operation records a trade; the list is
// bound, cleared and destroyed with the other outputs and stays empty.
#include <memory>
#include <vector>

class TPlotItem;
class TQuoteValue;
class TTradeSetup;

// The state of a trade record.
enum TTradeState { ssNone, ssEntry, ssExit, ssLoss, ssProfit, ssTrail, ssDayExit };

class TTradeItem {
public:
    TTradeState State = ssNone;
};

class TTradeList {
public:
    TTradeList() = default;
    TTradeList(const TTradeList&) = delete;
    TTradeList& operator=(const TTradeList&) = delete;

    // Bound together by the output object's initialisation.
    TPlotItem* Signal = nullptr;
    TQuoteValue* Values = nullptr;
    const TTradeSetup* TradeSetup = nullptr;
    // Position of the first open entry.
    int EntryPos = 0;

    int Count() const { return static_cast<int>(FItems.size()); }
    TTradeItem* Items(int i) const
    {
        return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)].get() : nullptr;
    }
    // Removes every record; EntryPos back to 0.
    void Clear()
    {
        FItems.clear();
        EntryPos = 0;
    }

private:
    std::vector<std::unique_ptr<TTradeItem>> FItems;
};
