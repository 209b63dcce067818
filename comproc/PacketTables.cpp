/*
 * Keeps the packet bookkeeping: pending requests keyed by a serial written into each packet, and
 * subscriptions shared by every client window that asked for the same TR id and subject.
 * CPacketData holds one client's header copy, window, TR id and subject, plus a ring of the latest
 * packets. CSBPtrList is one subscription: its key, its subscriber records, a push ring seeded
 * from the request header, and the kept request packet that resubscription sends again. CSBListMap
 * indexes subscriptions both by key and by (TR id, subject). CPacketTables joins them, using a
 * table lock for subscription changes and a mutex for requests.
 */
#include "PacketTables.h"

#include <ace/Guard_T.h>

#include <algorithm>
#include <cstring>

#include "Trace.h"

namespace comproc {

using ReadGuard = ACE_Read_Guard<ACE_RW_Thread_Mutex>;
using WriteGuard = ACE_Write_Guard<ACE_RW_Thread_Mutex>;
using RingGuard = ACE_Guard<ACE_Recursive_Thread_Mutex>;
using MutexGuard = ACE_Guard<ACE_Thread_Mutex>;

// ---------------------------------------------------------------- CPacketData

CPacketData::CPacketData(Bytes packet)
{
    const PacketView view(packet);
    m_clientWindow = view.clientWindow();
    // The packet must hold at least hdr::RequestSize bytes.
    std::copy_n(packet.begin(), hdr::RequestSize, m_header.begin());
    m_trId = view.trIdText();
    m_subject = view.subjectText();
}

// m_written counts every write ever made, while the slot index wraps. The write after slot
// RingSize-1 goes to slot 0 and overwrites the oldest packet.
int CPacketData::putIntoRing(Bytes packet)
{
    RingGuard guard(m_lock);
    const int slot = m_writeIndex;
    m_lastIndex = slot;
    m_server = PacketView(packet).serverNo();
    m_ring[static_cast<std::size_t>(slot)].assign(packet.begin(), packet.end());
    m_writeIndex = (slot + 1) % RingSize;
    ++m_written;
    return slot;
}

bool CPacketData::latest(Packet& out) const
{
    RingGuard guard(m_lock);
    // Before the first write `out` is left untouched.
    if (m_written == 0)
        return false;
    out = m_ring[static_cast<std::size_t>(m_lastIndex)];
    return true;
}

bool CPacketData::latest(Packet& out, std::int64_t& number) const
{
    RingGuard guard(m_lock);
    // `number` is set even when nothing was written, to 0.
    number = m_written;
    if (m_written == 0)
        return false;
    out = m_ring[static_cast<std::size_t>(m_lastIndex)];
    return true;
}

std::int64_t CPacketData::written() const
{
    RingGuard guard(m_lock);
    return m_written;
}

Packet CPacketData::slot(int index) const
{
    RingGuard guard(m_lock);
    // An index outside the ring gives an empty packet.
    if (index < 0 || index >= RingSize)
        return {};
    return m_ring[static_cast<std::size_t>(index)];
}

int CPacketData::serverOfLast() const
{
    RingGuard guard(m_lock);
    return m_server;
}

int CPacketData::writeIndex() const
{
    RingGuard guard(m_lock);
    return m_writeIndex;
}

int CPacketData::lastIndex() const
{
    RingGuard guard(m_lock);
    return m_lastIndex;
}

// --------------------------------------------------------------------- CSBKey

CSBKey CSBKey::fromPacket(const Packet& packet, std::int32_t key)
{
    const PacketView view(packet);
    return CSBKey{view.serverNo(), key, view.trIdText(), view.subjectText()};
}

bool CSBKey::operator==(const CSBKey& other) const
{
    // Two positive keys decide the match alone. A key of 0, as unsubscribe and name lookups use,
    // falls through to the TR id and subject.
    if (key > 0 && other.key > 0 && key == other.key)
        return true;
    return trId == other.trId && subject == other.subject;
}

// ----------------------------------------------------------------- CSBPtrList

namespace {

Packet headerOnly(const Packet& packet)
{
    // Only the request header seeds the push ring, so the ring starts empty but carries the
    // subscription's header.
    return Packet(packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(hdr::RequestSize));
}

} // namespace

CSBPtrList::CSBPtrList(std::int32_t key, Packet keptPacket)
    : m_key(key), m_pushRing(headerOnly(keptPacket)), m_kept(std::move(keptPacket))
{
}

int CSBPtrList::addSubscriber(std::shared_ptr<CPacketData> record)
{
    {
        // A window already holding the same TR id and subject gives 0 and is not added twice.
        // Otherwise the result is 1.
        ReadGuard guard(m_lock);
        for (const auto& s : m_subscribers) {
            if (s->clientWindow() == record->clientWindow() && s->trId() == record->trId()
                && s->subject() == record->subject())
                return 0;
        }
    }
    WriteGuard guard(m_lock);
    // The record keeps the ring's write count at the moment it joined.
    record->setJoinedAt(m_pushRing.written());
    m_subscribers.push_back(std::move(record));
    return 1;
}

std::vector<Handle> CSBPtrList::publish(Bytes push, int* slot)
{
    ReadGuard guard(m_lock);
    const int written = m_pushRing.putIntoRing(push);
    if (slot)
        *slot = written;
    // The windows returned are those to be told about the push; the slot it landed in goes out
    // through `slot` when given.
    return windowsLocked();
}

std::size_t CSBPtrList::removeSubscriber(Handle window, const std::string& trId, const std::string& subject)
{
    WriteGuard guard(m_lock);
    const auto it = std::find_if(m_subscribers.begin(), m_subscribers.end(), [&](const auto& s) {
        return s->clientWindow() == window && s->trId() == trId && s->subject() == subject;
    });
    if (it != m_subscribers.end())
        m_subscribers.erase(it);
    // At most one match is removed. A remaining count of 0 tells callers the subscription is now
    // empty.
    return m_subscribers.size();
}

std::size_t CSBPtrList::removeWindow(Handle window)
{
    WriteGuard guard(m_lock);
    std::erase_if(m_subscribers, [&](const auto& s) { return s->clientWindow() == window; });
    return m_subscribers.size();
}

std::size_t CSBPtrList::subscriberCount() const
{
    ReadGuard guard(m_lock);
    return m_subscribers.size();
}

std::vector<Handle> CSBPtrList::subscriberWindows() const
{
    ReadGuard guard(m_lock);
    return windowsLocked();
}

// The caller must already hold m_lock.
std::vector<Handle> CSBPtrList::windowsLocked() const
{
    std::vector<Handle> windows;
    windows.reserve(m_subscribers.size());
    for (const auto& s : m_subscribers)
        windows.push_back(s->clientWindow());
    return windows;
}

bool CSBPtrList::hasSubscriber(Handle window) const
{
    ReadGuard guard(m_lock);
    return std::any_of(m_subscribers.begin(), m_subscribers.end(),
                       [&](const auto& s) { return s->clientWindow() == window; });
}

Packet CSBPtrList::keptPacket() const
{
    // The kept packet has its own mutex, so copyPushExtra can update it without taking the
    // subscriber lock.
    MutexGuard guard(m_keptLock);
    return m_kept;
}

int CSBPtrList::keptServer() const
{
    MutexGuard guard(m_keptLock);
    return PacketView(m_kept).serverNo();
}

void CSBPtrList::copyPushExtra(Bytes push)
{
    MutexGuard guard(m_keptLock);
    // The push's extra field is copied into the kept packet, so a later resubscription sends the
    // latest values.
    std::copy_n(push.begin() + hdr::PushExtra, hdr::PushExtraSize, m_kept.begin() + hdr::PushExtra);
}

// ----------------------------------------------------------------- CSBListMap

SubscriptionPtr CSBListMap::find(const CSBKey& key) const
{
    ReadGuard guard(m_lock);
    // Only a positive key is tried in the key index. A miss falls back to the name.
    if (key.key > 0) {
        const auto it = m_byKey.find(key.key);
        if (it != m_byKey.end())
            return it->second;
    }
    const auto it = m_byName.find({key.trId, key.subject});
    return it == m_byName.end() ? nullptr : it->second;
}

bool CSBListMap::bind(const CSBKey& key, SubscriptionPtr subscription)
{
    WriteGuard guard(m_lock);
    // Refusing when either index already holds an entry keeps the two indexes in step.
    if (m_byKey.count(key.key) || m_byName.count({key.trId, key.subject}))
        return false;
    m_byKey.emplace(key.key, subscription);
    m_byName.emplace(std::make_pair(key.trId, key.subject), std::move(subscription));
    return true;
}

void CSBListMap::unbind(const SubscriptionPtr& subscription)
{
    WriteGuard guard(m_lock);
    m_byKey.erase(subscription->key());
    // The name index is scanned for the same pointer, because the subscription is known here only
    // by its key.
    for (auto it = m_byName.begin(); it != m_byName.end(); ++it) {
        if (it->second == subscription) {
            m_byName.erase(it);
            break;
        }
    }
}

std::size_t CSBListMap::size() const
{
    ReadGuard guard(m_lock);
    // This equals the number of subscriptions, because bind adds to both indexes together.
    return m_byKey.size();
}

void CSBListMap::forEach(const std::function<void(const SubscriptionPtr&)>& fn) const
{
    ReadGuard guard(m_lock);
    for (const auto& [key, subscription] : m_byKey)
        fn(subscription);
}

// -------------------------------------------------------------- CPacketTables

std::int32_t CPacketTables::addRequest(Packet& packet)
{
    MutexGuard guard(m_requestLock);
    const std::int32_t serial = m_requestSerials.next();
    // The caller's packet is changed here. The record is built afterwards, so it carries the
    // serial.
    setRequestKey(packet, serial);
    auto record = std::make_shared<CPacketData>(packet);
    std::shared_ptr<CPacketData> stale;
    if (m_requests.find(serial, stale) == 0) {
        // An unanswered request of the previous cycle: its client timed out
        // long ago, so the new request takes the serial over.
        Trace("DROP STALE RQ [%d] [%d] [%.8s]", serial, stale->clientWindow(),
              reinterpret_cast<const char*>(stale->header().data() + hdr::TrId));
        m_requests.unbind(serial);
    }
    m_requests.bind(serial, std::move(record));
    return serial;
}

void CPacketTables::dropRequest(std::int32_t serial)
{
    MutexGuard guard(m_requestLock);
    m_requests.unbind(serial);
}

std::shared_ptr<CPacketData> CPacketTables::findRequest(std::int32_t serial) const
{
    MutexGuard guard(m_requestLock);
    std::shared_ptr<CPacketData> record;
    // A nonzero find means the serial is not pending.
    if (m_requests.find(serial, record) != 0)
        return nullptr;
    return record;
}

std::size_t CPacketTables::requestCount() const
{
    MutexGuard guard(m_requestLock);
    return m_requests.current_size();
}

// Returns the new key when a subscription is created, minus the existing key when the client joins
// one, and 0 when the window already holds it or bind refuses. Example: the first client gets 7,
// and a second client with the same TR id and subject gets -7. A key is drawn even when it goes
// unused.
std::int32_t CPacketTables::subscribe(Packet& packet, PacketDataPtr* joined)
{
    WriteGuard table(m_tableLock);
    const std::int32_t key = m_subscriptionKeys.next();
    setRequestKey(packet, key);
    setSubjectFlag(packet, 'Y');
    const CSBKey sbKey = CSBKey::fromPacket(packet, key);
    auto record = std::make_shared<CPacketData>(packet);
    if (joined)
        *joined = record;
    // The fresh key matches only if it is already bound. Otherwise the TR id and subject decide.
    if (SubscriptionPtr existing = m_subscriptions.find(sbKey)) {
        if (existing->addSubscriber(record) == 0)
            return 0;
        return -existing->key();
    }
    auto subscription = std::make_shared<CSBPtrList>(key, packet);
    subscription->addSubscriber(record);
    if (!m_subscriptions.bind(sbKey, subscription))
        return 0;
    return key;
}

// Returns -1 when there is no such subscription, 0 while other subscribers remain, and 1 when the
// last one left and the subscription was unbound. Key 0 makes the lookup go by name.
int CPacketTables::unsubscribe(const Packet& packet)
{
    WriteGuard table(m_tableLock);
    const CSBKey sbKey = CSBKey::fromPacket(packet, 0);
    SubscriptionPtr subscription = m_subscriptions.find(sbKey);
    if (!subscription)
        return -1;
    const Handle window = PacketView(packet).clientWindow();
    if (subscription->removeSubscriber(window, sbKey.trId, sbKey.subject) > 0)
        return 0;
    m_subscriptions.unbind(subscription);
    return 1;
}

SubscriptionPtr CPacketTables::find(const CSBKey& key) const
{
    {
        ReadGuard table(m_tableLock);
    }
    return m_subscriptions.find(key);
}

SubscriptionPtr CPacketTables::findByKey(std::int32_t key) const
{
    // A non-positive key gives nullptr without falling back to a name lookup with empty names.
    if (key <= 0)
        return nullptr;
    return find(CSBKey{0, key, {}, {}});
}

SubscriptionPtr CPacketTables::findByName(const std::string& trId, const std::string& subject) const
{
    return find(CSBKey{0, 0, trId, subject});
}

std::size_t CPacketTables::subscriptionCount() const
{
    return m_subscriptions.size();
}

void CPacketTables::resubscribeServer(int server, const std::function<void(Packet)>& route) const
{
    // `route` runs while the map's read lock is held, and gets a copy of each kept packet whose
    // server matches.
    m_subscriptions.forEach([&](const SubscriptionPtr& subscription) {
        if (subscription->keptServer() == server)
            route(subscription->keptPacket());
    });
}

// Drops the window from every subscription, unbinds those left empty and returns their kept
// packets, then drops the window's pending requests.
std::vector<Packet> CPacketTables::removeWindow(Handle window)
{
    std::vector<Packet> ended;
    {
        WriteGuard table(m_tableLock);
        std::vector<SubscriptionPtr> holding;
        // Subscriptions are collected first because forEach holds the map's read lock, and unbind
        // inside it would wait on the same lock for writing.
        m_subscriptions.forEach([&](const SubscriptionPtr& subscription) {
            if (subscription->hasSubscriber(window))
                holding.push_back(subscription);
        });
        for (const SubscriptionPtr& subscription : holding) {
            if (subscription->removeWindow(window) > 0)
                continue;
            m_subscriptions.unbind(subscription);
            ended.push_back(subscription->keptPacket());
        }
    }
    MutexGuard guard(m_requestLock);
    // Serials are gathered before unbinding, so the erase does not disturb the iteration.
    std::vector<std::int32_t> pending;
    for (auto it = m_requests.begin(); it != m_requests.end(); ++it) {
        if ((*it).int_id_->clientWindow() == window)
            pending.push_back((*it).ext_id_);
    }
    for (const std::int32_t serial : pending)
        m_requests.unbind(serial);
    return ended;
}

bool CPacketTables::isClientWindow(Handle window) const
{
    // Window 0 is never a client. Subscriptions are checked first, then pending requests.
    if (window == 0)
        return false;
    bool found = false;
    m_subscriptions.forEach([&](const SubscriptionPtr& subscription) {
        if (!found && subscription->hasSubscriber(window))
            found = true;
    });
    if (found)
        return true;
    MutexGuard guard(m_requestLock);
    for (auto it = m_requests.begin(); it != m_requests.end(); ++it) {
        if ((*it).int_id_->clientWindow() == window)
            return true;
    }
    return false;
}

} // namespace comproc
