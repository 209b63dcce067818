#pragma once
// The request table and the subscription table of the communication process,
// in one tables object created when the process starts.
//
// Locks, from the outside in: the table lock (subscribe and unsubscribe hold
// it for writing for their whole run; a find takes it for reading only for
// the instant before its lookup), the subscription map's lock, a
// subscription's own lock (its subscriber list), a ring's lock. The request
// table has a lock of its own. No lock is held while a caller sends to a
// client window: subscriber walks copy the windows under the subscription's
// read lock and send outside it. Only a subscription's delivery lock, never
// taken while one of the locks above is held, is held while its pushes are
// queued for the windows (which waits for no window).
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/RW_Thread_Mutex.h>
#include <ace/Thread_Mutex.h>
#include <ace/Map_Manager.h>
#include <ace/Null_Mutex.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Protocol.h"

namespace comproc {

// A client's record, built from a packet: request entries and subscribers.
// Its ring keeps the last 100 packets put into it (the pushes of a
// subscription; empty for request entries and subscribers).
class CPacketData {
public:
    static constexpr int RingSize = 100;

    explicit CPacketData(Bytes packet);

    Handle clientWindow() const { return m_clientWindow; }
    const std::array<std::uint8_t, hdr::RequestSize>& header() const { return m_header; }
    const std::string& trId() const { return m_trId; }
    const std::string& subject() const { return m_subject; }

    // Copies the packet into the next slot and returns the slot written.
    int putIntoRing(Bytes packet);
    // The packet written last; false before the first.
    bool latest(Packet& out) const;
    // The same, with how many packets the ring had taken when it was written
    // (its push number, 1 for the first).
    bool latest(Packet& out, std::int64_t& number) const;
    // How many packets the ring has taken.
    std::int64_t written() const;

    // The ring's push count when this subscriber joined its subscription.
    std::int64_t joinedAt() const { return m_joinedAt; }
    void setJoinedAt(std::int64_t number) { m_joinedAt = number; }
    Packet slot(int index) const;
    int serverOfLast() const;
    int writeIndex() const;
    int lastIndex() const;

private:
    mutable ACE_Recursive_Thread_Mutex m_lock;
    std::array<Packet, RingSize> m_ring;
    Handle m_clientWindow = 0;
    int m_server = 0;
    std::array<std::uint8_t, hdr::RequestSize> m_header{};
    std::string m_trId;
    std::string m_subject;
    int m_writeIndex = 0;
    int m_lastIndex = 0;
    std::int64_t m_written = 0;
    std::int64_t m_joinedAt = 0;
};

using PacketDataPtr = std::shared_ptr<CPacketData>;

// The identity of a subscription. Two keys are equal when both keys are
// greater than 0 and equal, or else when their TR ids and subjects are equal
// (up to a zero byte, trailing blanks included). The server number takes no
// part.
struct CSBKey {
    int server = 0;
    std::int32_t key = 0;
    std::string trId;
    std::string subject;

    static CSBKey fromPacket(const Packet& packet, std::int32_t key);
    bool operator==(const CSBKey& other) const;
};

// One server subscription: its key, its subscribers in the order they came,
// the ring of its last pushes and the kept copy of the packet that created it.
class CSBPtrList {
public:
    CSBPtrList(std::int32_t key, Packet keptPacket);

    std::int32_t key() const { return m_key; }

    // 0 when a subscriber with the same window, TR id and subject exists,
    // else 1 (appended). The record is stamped with the ring's push count at
    // the moment it joins.
    int addSubscriber(std::shared_ptr<CPacketData> record);
    // Removes the first subscriber with that window, TR id and subject;
    // returns how many remain.
    std::size_t removeSubscriber(Handle window, const std::string& trId, const std::string& subject);
    // Removes every subscriber record of the window; returns how many remain.
    std::size_t removeWindow(Handle window);
    std::size_t subscriberCount() const;
    // A copy of the subscriber windows, taken under the list's read lock.
    std::vector<Handle> subscriberWindows() const;
    bool hasSubscriber(Handle window) const;

    // Puts a push into the ring and returns the windows it goes to, both
    // under the list's lock, so a subscriber that joins at the same time is
    // either among them or joined after this push (and then finds it as the
    // latest). `slot`, when given, receives the ring slot written.
    std::vector<Handle> publish(Bytes push, int* slot = nullptr);

    CPacketData& pushRing() { return m_pushRing; }
    const CPacketData& pushRing() const { return m_pushRing; }

    // Held from putting a push into the ring until it is queued for its
    // windows, and while a window that joined is handed the latest push: a
    // push that comes meanwhile is queued after that one, so every window
    // gets the pushes in the ring's order.
    ACE_Thread_Mutex& deliveryLock() const { return m_deliveryLock; }

    Packet keptPacket() const;
    int keptServer() const;
    // Copies bytes 60-71 of the push into the kept packet.
    void copyPushExtra(Bytes push);

private:
    // The subscriber windows; the caller holds m_lock.
    std::vector<Handle> windowsLocked() const;

    const std::int32_t m_key;
    mutable ACE_RW_Thread_Mutex m_lock;
    std::vector<std::shared_ptr<CPacketData>> m_subscribers;
    CPacketData m_pushRing;
    mutable ACE_Thread_Mutex m_deliveryLock;
    mutable ACE_Thread_Mutex m_keptLock;
    Packet m_kept;
};

using SubscriptionPtr = std::shared_ptr<CSBPtrList>;

// The subscription map: CSBKey -> CSBPtrList. The key equality is no
// ordering, so the map keeps two indices, by key and by TR id and subject.
class CSBListMap {
public:
    SubscriptionPtr find(const CSBKey& key) const;
    // false when the key is bound already.
    bool bind(const CSBKey& key, SubscriptionPtr subscription);
    void unbind(const SubscriptionPtr& subscription);
    std::size_t size() const;
    // Calls `fn` for every subscription in key order, under the map's read lock.
    void forEach(const std::function<void(const SubscriptionPtr&)>& fn) const;

private:
    mutable ACE_RW_Thread_Mutex m_lock;
    std::map<std::int32_t, SubscriptionPtr> m_byKey;
    std::map<std::pair<std::string, std::string>, SubscriptionPtr> m_byName;
};

class CPacketTables {
public:
    // --- request table
    // Issues the next serial into the packet's RequestKey and records the
    // client window and header under it. A serial still held by an
    // unanswered request of the previous cycle is taken over: the stale entry
    // is dropped with a trace.
    std::int32_t addRequest(Packet& packet);
    void dropRequest(std::int32_t serial);
    std::shared_ptr<CPacketData> findRequest(std::int32_t serial) const;
    std::size_t requestCount() const;

    // --- subscription table
    // Issues the next key into RequestKey, sets SubjectFlag 'Y'. Returns the
    // new key k for a new subscription, -k when the window joined an existing
    // one, 0 when the window already subscribes to that TR id and subject.
    // `joined`, when given, receives the subscriber record that was added.
    std::int32_t subscribe(Packet& packet, PacketDataPtr* joined = nullptr);
    // -1 no such subscription, 0 subscribers remain, 1 the last left and the
    // subscription was removed.
    int unsubscribe(const Packet& packet);
    SubscriptionPtr findByKey(std::int32_t key) const;
    SubscriptionPtr findByName(const std::string& trId, const std::string& subject) const;
    std::size_t subscriptionCount() const;
    // Hands a copy of the kept packet of every subscription of that server to
    // `route`, in key order.
    void resubscribeServer(int server, const std::function<void(Packet)>& route) const;

    // Takes the window out of every table: its pending requests and its
    // place in every subscription. Returns the kept packets of the
    // subscriptions it was the last subscriber of, which are removed.
    std::vector<Packet> removeWindow(Handle window);

    // Whether the window is known as a client: a subscriber of any
    // subscription (the status subscription included) or the window of a
    // pending request.
    bool isClientWindow(Handle window) const;

    // Test access to the counters.
    CSerialCounter& requestCounter() { return m_requestSerials; }
    CSerialCounter& subscriptionCounter() { return m_subscriptionKeys; }

private:
    SubscriptionPtr find(const CSBKey& key) const;

    mutable ACE_Thread_Mutex m_requestLock;
    CSerialCounter m_requestSerials;
    // Starts with room for the requests a desktop has pending at once and
    // grows when more wait (ACE's default builds 1024 entries up front).
    mutable ACE_Map_Manager<std::int32_t, std::shared_ptr<CPacketData>, ACE_Null_Mutex> m_requests{64};

    mutable ACE_RW_Thread_Mutex m_tableLock;
    CSerialCounter m_subscriptionKeys;
    CSBListMap m_subscriptions;
};

} // namespace comproc
