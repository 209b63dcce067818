#pragma once
// The buffer of replies that arrived before their request was known.

#include <cstdint>
#include <vector>

struct TBufferItem {
    int Serial = 0;
    int Size = 0;
    std::vector<std::uint8_t> Data; // a copy of the whole reply block, header included
    int Time = 0;                   // age in timer ticks
};

class TBufferMgr {
public:
    // Appends a copy of the block, age 0.
    void Insert(int iSerial, int iSize, const std::uint8_t* lpData);
    int Count() const { return static_cast<int>(FItems.size()); }
    TBufferItem& Items(int i) { return FItems.at(static_cast<std::size_t>(i)); }
    void Delete(int i) { FItems.erase(FItems.begin() + i); }
    void Clear() { FItems.clear(); }

private:
    std::vector<TBufferItem> FItems;
};
