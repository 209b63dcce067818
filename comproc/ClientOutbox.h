#pragma once
// Delivery to client windows that never holds up the relay.
//
// Every message for a client window (a reply, a push, a status notice) goes
// into that window's queue and the call returns at once, having waited for
// nothing but the lane's lock. A window gets its messages in the order
// queued, and no more than a few are on their way to it unanswered at a
// time: a window that is slow or stuck holds up no other and is sent no more
// than it has room for.
//
// A message that finds its window's queue empty, room on its way, and the
// window's connection open is written at once by the thread that queues it
// (the thread that read it from a server, or the window thread): a write
// that never waits, since what the socket does not take is kept and written
// later. So a push costs the relay one thread wake-up, the reading thread's.
// A push for many windows is the exception: their lanes' threads write it.
// The rest is the delivery thread's: each lane (a fixed share of the windows)
// has one, which connects to a window the first time, starts what waits in
// the queues as answers make room, collects every answer and judges
// lateness. It writes without holding the lane's lock; no message is queued
// at once meanwhile, so the order holds.
//
// A window that falls behind (a message to it unanswered past the late time,
// or a long queue) keeps only the latest push of each subscription; replies
// and status notices are never dropped. A window that has left a message
// unanswered past the give-up time is cut off: `onGone` takes it out of
// every table, its queue is emptied, and WM_COMM_REJOIN waits for it behind
// what is on its way, so that once it reads again it knows to register and
// subscribe again. A window that is gone (no such window, its program ended)
// is reported through `onGone` the same way and forgotten.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <platform/window.h>

#include "ClientProtocol.h"

namespace comproc {

struct DeliveryLimits {
    // A message unanswered this long makes its window count as behind.
    std::chrono::milliseconds lateAfter{1000};
    // A message unanswered this long cuts its window off.
    std::chrono::milliseconds giveUpAfter{30000};
    // Queued messages beyond which a window counts as behind.
    std::size_t behindAt = 256;
    // Messages, and bytes, on their way to one window at most (at least one
    // message, however large); the rest waits in its queue.
    std::size_t inFlight = 64;
    std::size_t inFlightBytes = 256 * 1024;
    // A window with nothing queued or on its way for this long leaves the
    // table (a new entry is made with its next message).
    std::chrono::milliseconds idleEnd{10000};
    // Lanes, each a delivery thread serving a fixed share of the windows;
    // 0: one per two cores, at most four.
    unsigned lanes = 0;
    // A push for at most this many windows is written by the thread that
    // queues it; a wider fan-out is left to the lanes' threads, which write
    // their shares side by side.
    std::size_t writeAtOnceUpTo = 4;
    // The answers to the messages the queuing thread writes at once are
    // collected this long after such a message went out, many at a time,
    // not each as it comes: a window's answer then wakes no thread of the
    // relay while the window goes on with the message (a push's chart
    // repaint). The lanes' threads take the answers to their own writes as
    // they come. 0: every answer at once.
    std::chrono::milliseconds collectAnswersAfter{2};
};

class CClientOutbox : public IClientWindows {
public:
    explicit CClientOutbox(DeliveryLimits limits = {});
    ~CClientOutbox() override;
    CClientOutbox(const CClientOutbox&) = delete;
    CClientOutbox& operator=(const CClientOutbox&) = delete;

    // Called on the delivery thread, without a lock, once for a window that
    // is gone or cut off.
    void setOnGone(std::function<void(Handle)> onGone);

    bool queueCopyData(Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes) override;
    // A push's fan-out: queued for every window, under one lock per lane.
    void queueCopyDataToAll(const std::vector<Handle>& to, std::intptr_t wParam, std::uintptr_t code,
                            Bytes bytes) override;
    bool queueMessage(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) override;
    bool replyMessage(std::intptr_t result) override;

    // Ends the delivery threads; what is still queued is dropped.
    void stop();

    // How many messages wait for the window, not yet on their way (tests and
    // the benchmark).
    std::size_t queued(Handle window);
    // How many messages are on their way to the window, their answers not
    // yet collected (tests).
    std::size_t onTheirWay(Handle window);

private:
    using Clock = std::chrono::steady_clock;
    using BlockPtr = std::shared_ptr<const Packet>;
    // One message for a window: WM_COPYDATA (with `code` and `block`) or a
    // plain message (with `lParam`).
    struct Item {
        std::uint32_t msg = 0;
        std::intptr_t wParam = 0;
        std::uintptr_t code = 0;
        std::intptr_t lParam = 0;
        BlockPtr block;
        std::size_t size() const { return block ? block->size() : 0; }
    };
    enum class State { Live, CutOff, Gone };
    // A window as the enqueuers and the delivery thread share it.
    struct Window {
        std::deque<Item> queue;
        std::size_t onTheirWay = 0;       // started, not answered
        std::size_t bytesOnTheirWay = 0;
        bool behind = false;
        bool listed = false;              // in the ready list
        State state = State::Live;
        Clock::time_point lastUsed;
    };
    // A message on its way, as the delivery thread alone keeps it.
    struct Flight {
        platform::AsyncSender::Id id = 0;
        Clock::time_point startedAt;
        std::size_t bytes = 0;
    };

    struct Start {
        Handle to = 0;
        Item item;
        platform::AsyncSender::Id id = 0;
    };
    // One delivery thread and the windows it serves.
    struct Lane {
        explicit Lane(std::chrono::milliseconds answerDelay) : sender(answerDelay) {}
        // Guards the windows, the ready list and the flags below.
        std::mutex lock;
        std::unordered_map<Handle, Window> windows;
        std::vector<Handle> ready;   // windows with queued messages and room
        bool waiting = false;        // the thread waits, or is about to
        bool rejudge = false;        // a message started elsewhere is due before the thread's wait ends
        bool writing = false;        // the thread writes `starts` without the lock
        bool stopping = false;
        // Started by the thread, and by the enqueuers under the lock.
        platform::AsyncSender sender;
        std::vector<Start> starts;   // the thread's own
        std::unordered_map<platform::AsyncSender::Id, Handle> windowOf;
        std::unordered_map<Handle, std::deque<Flight>> flights;
        Clock::time_point nextJudgement;
        std::thread thread;
    };

    Lane& laneOf(Handle window) { return *m_lanes[static_cast<std::size_t>(window) % m_lanes.size()]; }
    // Under the lane's lock: false when the window takes nothing more.
    // `atOnce`: written by the calling thread where it can be (see above).
    bool enqueueLocked(Lane& lane, Handle to, Item item, bool atOnce = true);
    // Under the lane's lock: whether its thread must be woken.
    static bool wakeLocked(Lane& lane);
    bool hasRoom(const Window& window, std::size_t bytes) const;
    // Starts the send of `item` to `to`; `onOpen`: only on a connection the
    // sender already has (0, nothing done, where there is none).
    static platform::AsyncSender::Id startOn(platform::AsyncSender& sender, Handle to, const Item& item, bool onOpen);
    // Under the lane's lock: a message started, on its way to the window.
    void startedLocked(Lane& lane, Handle to, platform::AsyncSender::Id id, std::size_t bytes,
                       Clock::time_point now);
    void run(Lane& lane);
    // The delivery thread's parts of a round, each under the lane's lock.
    void takeReadyLocked(Lane& lane, Clock::time_point now);
    void finishLocked(Lane& lane, const std::vector<platform::AsyncSender::Finished>& finished,
                      std::vector<Handle>& dropped);
    void judgeLocked(Lane& lane, Clock::time_point now, std::vector<Handle>& dropped);
    void cutOffLocked(Lane& lane, Handle to, Window& window);
    std::function<void(Handle)> onGone();

    const DeliveryLimits m_limits;
    std::mutex m_onGoneLock;
    std::function<void(Handle)> m_onGone;
    std::vector<std::unique_ptr<Lane>> m_lanes;
};

} // namespace comproc
