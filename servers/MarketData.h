#pragma once
// The market data of the stand-in data server 301: answers to every request
// TR of the screen program and pushes for every subscription, laid out by
// the screen program's own TR definitions file (the one the programs read),
// so the two sides can never disagree on a record.
//
// The data are a small deterministic set: a short list of real-looking
// codes and, per code, a seeded random walk in Korean tick sizes that the
// bar histories end on and the real-time pushes continue from.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "StandIn.h"

class TTRItem;
class TTRItemList;

namespace kivservers {

// One output record of a TR: scalar values and rows by field name, packed
// by the definition's own layout. Fields without a value are blank text or
// 0; the row-count field counts the rows unless it was given.
class TRRecord {
public:
    explicit TRRecord(const TTRItem& definition) : m_def(definition) {}
    void set(const std::string& name, const std::string& value) { m_scalars[name] = value; }
    void set(const std::string& name, long long value) { m_scalars[name] = std::to_string(value); }
    std::map<std::string, std::string>& addRow() { return m_rows.emplace_back(); }
    std::string bytes() const;

private:
    const TTRItem& m_def;
    std::map<std::string, std::string> m_scalars;
    std::vector<std::map<std::string, std::string>> m_rows;
};

struct Instrument {
    std::string code;
    std::string name;
    int market = 1;     // 1 stock, 2 KOSPI sector, 3 KOSDAQ sector, 4 futures
    std::int64_t base;  // previous close in wire units (won, or hundredths)
};

// The tick size of a price in wire units: stocks by the exchange's price
// bands, sector indices 0.01 and futures 0.05 (as hundredths).
std::int64_t tickSize(int market, std::int64_t price);

class MarketData {
public:
    explicit MarketData(std::uint32_t seed = 9140);
    ~MarketData();

    // Reads the TR definitions; false (with `error`) when they cannot be read.
    bool load(const std::filesystem::path& definitions, std::string& error);
    // Answers every request TR of the definitions and makes the pushes.
    void install(DataServer& server);

    // Records per reply of the stock and futures master lists.
    static constexpr std::size_t MasterBatch = 4;
    // A reply of the stock (TRN01001) or futures (TRN01004) master list,
    // in the master record format, continuing at the request's Subject.
    static Packet masterReply(const Packet& request, bool futures);

    // Reply data of a request (its input record).
    std::string reply(const std::string& trId, comproc::Bytes input);
    // Data of the next push of a subscription.
    std::string push(const std::string& trId, const std::string& subject, long sequence);

    // The instrument of a code (a made-up one for an unknown code).
    Instrument instrument(const std::string& code, int market) const;
    static const std::vector<Instrument>& instruments();
    // The date the data are made for (today, YYYYMMDD).
    int today() const { return m_today; }
    void setToday(int today) { m_today = today; }

private:
    struct Live;
    Live& live(const std::string& code, int market);

    std::uint32_t m_seed;
    int m_today;
    std::unique_ptr<TTRItemList> m_requests;
    std::unique_ptr<TTRItemList> m_subscriptions;
    std::mutex m_lock;
    std::map<std::string, std::unique_ptr<Live>> m_live;
};

} // namespace kivservers
