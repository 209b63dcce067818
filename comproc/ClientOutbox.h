#pragma once
// Delivery to client windows that never holds up the relay.
//
// Every message for a client window (a reply, a push, a status notice) is
// put into that window's outgoing queue and returns at once. A few sender
// threads serve every window, each a fixed share of them: each window with
// queued messages and nothing on its way gets them started together (each
// message still its own block, all written before their answers are
// awaited), and the answers of all its windows are awaited at once, each
// window with its own time-out. So a window that is busy takes every waiting
// tick in one turn, a push reaches many windows without a thread woken per
// window, and a window that is slow or stuck holds up no other. A window has
// at most one batch on its way, so its messages arrive in the order queued. A window that falls behind (its
// sends time out, or its queue is long) keeps only the latest push of each
// subscription; replies and status notices are never dropped. A window that
// is gone, or whose sends keep timing out, is reported once through
// `onGone` and its queue is emptied.
//
// A push for a few windows that are idle (nothing queued, nothing on its
// way, not timing out) is written by the calling thread itself when the
// window's connection can take it at once; only its answer is left to the
// window's sender thread. That spares the push the sender thread's
// wake-up. Anything else goes through the queue as above.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ClientProtocol.h"

namespace comproc {

struct DeliveryLimits {
    // How long one batch of sends to a window may take.
    std::chrono::milliseconds sendTimeout{1000};
    // A window whose sends have timed out without a break for this long is
    // treated as gone.
    std::chrono::milliseconds giveUpAfter{30000};
    // Queued messages beyond which a window counts as behind.
    std::size_t behindAt = 256;
    // A window with nothing to send for this long leaves the table (a new
    // entry is made with its next message).
    std::chrono::milliseconds idleEnd{10000};
    // At most this many queued messages, and bytes, go in one batch.
    std::size_t batchMessages = 64;
    std::size_t batchBytes = 128 * 1024;
    // Sender threads, each serving a fixed share of the windows (a push to
    // many windows is written by all of them at once); 0: one per two cores,
    // at most four.
    unsigned senderThreads = 0;
    // A push for at most this many windows is written by the calling thread
    // to those of them that are idle; 0: never. A push for more windows goes
    // to the sender threads, which write it to all of them at once.
    std::size_t directWrites = 4;
};

class CClientOutbox : public IClientLink {
public:
    explicit CClientOutbox(IClientLink& link, DeliveryLimits limits = {});
    ~CClientOutbox() override;
    CClientOutbox(const CClientOutbox&) = delete;
    CClientOutbox& operator=(const CClientOutbox&) = delete;

    // Called on the sender thread, without a lock, once for a window that is
    // gone or keeps timing out.
    void setOnGone(std::function<void(Handle)> onGone);

    // Queue the message for its window; true unless the window is known to
    // be gone.
    bool sendCopyData(Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes) override;
    // A push's fan-out: queued for every window under one lock, with one
    // wake-up of the sender thread.
    void sendCopyDataToAll(const std::vector<Handle>& to, std::intptr_t wParam, std::uintptr_t code,
                           Bytes bytes) override;
    bool sendMessage(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) override;
    // The early answer to the client being served: passed straight on.
    bool replyMessage(std::intptr_t result) override;

    // Ends the sender thread; what is still queued is dropped.
    void stop();

    // How many messages wait for the window (tests and the benchmark).
    std::size_t queued(Handle window);

private:
    using Item = OutMessage;
    using Clock = std::chrono::steady_clock;
    struct Window {
        std::deque<Item> queue;
        bool sending = false;   // a batch is on its way
        bool gone = false;
        std::optional<Clock::time_point> timingOutSince;
        Clock::time_point lastUsed;
    };
    struct Batch {
        std::uint64_t id = 0;
        Handle to = 0;
        std::vector<Item> items;
    };

    // One sender thread and the windows it serves.
    struct Sender {
        std::mutex lock;
        bool stopping = false;
        // The thread's deliveries while it runs (set and cleared by it under
        // `lock`; shared, so a waker may call wake() after letting go of the
        // lock), and whether it waits or is about to.
        std::shared_ptr<IDeliveries> deliveries;
        bool waiting = false;
        std::unordered_map<Handle, Window> windows;
        std::unordered_map<std::uint64_t, Handle> batches;   // batches on their way
        std::uint64_t lastBatch = 0;
        std::thread thread;
    };

    Sender& senderOf(Handle window) { return *m_senders[static_cast<std::size_t>(window) % m_senders.size()]; }
    // Under the sender's lock; false when the window is gone or the outbox
    // stopping.
    bool enqueueLocked(Sender& sender, Handle to, Item item);
    // Writes the push to the window at once when it is idle and its
    // connection takes it; false when it must be queued.
    bool writeNow(Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes);
    // Under the sender's lock, after enqueueing: starts its thread, or
    // takes the wake-up a waiting thread needs, for wake() to give once the
    // lock is let go (a thread woken while the lock is still held would
    // only block on it again).
    std::shared_ptr<IDeliveries> wakeLocked(Sender& sender);
    static void wake(const std::shared_ptr<IDeliveries>& deliveries)
    {
        if (deliveries)
            deliveries->wake();
    }
    void run(Sender& sender);
    // Under the sender's lock: the outcome of a window's batch; true when
    // the window is gone now.
    bool finishLocked(Handle to, Window& window, Delivery result, Clock::time_point now);
    std::function<void(Handle)> onGone();

    IClientLink& m_link;
    const DeliveryLimits m_limits;
    std::mutex m_onGoneLock;
    std::function<void(Handle)> m_onGone;
    std::vector<std::unique_ptr<Sender>> m_senders;
};

} // namespace comproc
