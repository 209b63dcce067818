#pragma once
// Delivery to client windows that never holds up the relay.
//
// Every message for a client window (a reply, a push, a status notice) is
// put into that window's outgoing queue and returns at once; one sender
// thread per window sends its queue in order, with a time-out, and no lock
// is held while it sends. What has queued up while a send was on its way
// goes in the next send all together (each message still its own block,
// written one after another before their answers are awaited), so a window
// that is busy takes every waiting tick in one turn instead of one per
// round trip. A window that falls behind (its sends time
// out, or its queue is long) keeps only the latest push of each
// subscription; replies and status notices are never dropped. A window that
// is gone, or whose sends keep timing out, is reported once through `onGone`
// and its queue is emptied.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ClientProtocol.h"

namespace comproc {

struct DeliveryLimits {
    // How long one send to a window may take.
    std::chrono::milliseconds sendTimeout{1000};
    // A window whose sends have timed out without a break for this long is
    // treated as gone.
    std::chrono::milliseconds giveUpAfter{30000};
    // Queued messages beyond which a window counts as behind.
    std::size_t behindAt = 256;
    // A sender thread with nothing to send for this long ends (a new one
    // starts with the next message).
    std::chrono::milliseconds idleEnd{10000};
    // At most this many queued messages, and bytes, go in one send.
    std::size_t batchMessages = 64;
    std::size_t batchBytes = 128 * 1024;
};

class CClientOutbox : public IClientLink {
public:
    explicit CClientOutbox(IClientLink& link, DeliveryLimits limits = {});
    ~CClientOutbox() override;
    CClientOutbox(const CClientOutbox&) = delete;
    CClientOutbox& operator=(const CClientOutbox&) = delete;

    // Called on a sender thread, without a lock, once for a window that is
    // gone or keeps timing out.
    void setOnGone(std::function<void(Handle)> onGone);

    // Queue the message for its window; true unless the window is known to
    // be gone.
    bool sendCopyData(Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes) override;
    // A push's fan-out: queued for every window under one lock, so the
    // sender threads start on it together.
    void sendCopyDataToAll(const std::vector<Handle>& to, std::intptr_t wParam, std::uintptr_t code,
                           Bytes bytes) override;
    bool sendMessage(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) override;
    // The early answer to the client being served: passed straight on.
    bool replyMessage(std::intptr_t result) override;

    // Ends every sender thread; what is still queued is dropped.
    void stop();

    // How many messages wait for the window (tests and the benchmark).
    std::size_t queued(Handle window);

private:
    using Item = OutMessage;
    struct Window {
        Handle handle = 0;
        std::deque<Item> queue;
        std::condition_variable wake;
        std::thread thread;
        bool running = false;
        bool gone = false;
        std::optional<std::chrono::steady_clock::time_point> timingOutSince;
    };

    bool enqueue(Handle to, Item item);
    // Under m_lock; false when the window is gone or the outbox stopping.
    bool enqueueLocked(Handle to, Item item);
    void run(Window& window);

    IClientLink& m_link;
    const DeliveryLimits m_limits;
    std::function<void(Handle)> m_onGone;
    std::mutex m_lock;
    bool m_stopping = false;
    std::map<Handle, std::unique_ptr<Window>> m_windows;
    std::vector<std::thread> m_finished;
};

} // namespace comproc
