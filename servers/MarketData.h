#pragma once
// The market data of the stand-in data server 301: answers to every request
// TR of the screen program and pushes for every subscription, laid out by
// the screen program's own TR definitions file (the one the programs read),
// so the two sides can never disagree on a record.
//
// The data are a small deterministic set: a short list of real-looking
// codes and, per code, one price path (PricePath.h) that every history,
// the session so far, the pushes and the stock searches are read from, at
// the time of the session clock.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PricePath.h"
#include "StandIn.h"

class TTRItem;
class TTRItemList;

namespace kivservers {

// The most data a reply carries: its five length digits count the result
// code and message before the data.
inline constexpr std::size_t kMaxReplyData =
    std::size_t(comproc::hdr::MaxDataLength) - comproc::hdr::ReplyExtra;

// One output record of a TR: scalar values and rows by field name, packed
// by the definition's own layout. Fields without a value are blank text or
// 0. The rows are oldest first: the record carries the newest that fit a
// reply, and its row-count field counts those unless it was given.
class TRRecord {
public:
    explicit TRRecord(const TTRItem& definition) : m_def(definition) {}
    void set(const std::string& name, const std::string& value) { m_scalars[name] = value; }
    void set(const std::string& name, long long value) { m_scalars[name] = std::to_string(value); }
    std::map<std::string, std::string>& addRow() { return m_rows.emplace_back(); }
    std::size_t rowCount() const { return m_rows.size(); }
    // The rows that fit a reply beside the record's fields.
    std::size_t rowsThatFit() const;
    std::string bytes() const;

private:
    const TTRItem& m_def;
    std::map<std::string, std::string> m_scalars;
    std::vector<std::map<std::string, std::string>> m_rows;
};

class MarketData {
public:
    explicit MarketData(std::uint32_t seed = 9140, SessionClock clock = SessionClock());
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
    // Data of the next push of a subscription; empty once the session has
    // closed (nothing moves any more).
    std::string push(const std::string& trId, const std::string& subject, long sequence);

    // The instrument of a code (a made-up one for an unknown code).
    Instrument instrument(const std::string& code, int market) const;
    // The listed instruments: stocks, indexes, futures.
    static const std::vector<Instrument>& instruments();
    // The date the data are made for (today, YYYYMMDD).
    int today() const { return m_clock.today(); }
    const SessionClock& clock() const { return m_clock; }

private:
    // The price path of a code, made on first use (an index's members and
    // futures' index first); under m_lock.
    const PricePath& pathLocked(const std::string& code, int market);

    std::uint32_t m_seed;
    SessionClock m_clock;
    std::unique_ptr<TTRItemList> m_requests;
    std::unique_ptr<TTRItemList> m_subscriptions;
    std::mutex m_lock;
    std::map<std::string, std::shared_ptr<const PricePath>> m_paths;
};

} // namespace kivservers
