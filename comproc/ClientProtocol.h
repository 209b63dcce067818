#pragma once
// What the communication process does with each message of a client
// (WM_COMM_CONTROL and the WM_COPYDATA blocks), and how replies, pushes and
// status notices reach the client windows. The window itself, the server
// connections and the login are reached through the link and hooks below,
// so the logic runs the same under tests and in the program.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "PacketTables.h"
#include "Protocol.h"

namespace comproc {

// The outcome of one send to a client window with a time-out.
enum class Delivery { Delivered, TimedOut, Gone };

// Folds one send's outcome into that of a run of sends: true when the window
// is gone (the run ends there); a time-out is kept for the run.
inline bool foldDelivery(Delivery& run, Delivery one)
{
    if (one != Delivery::Delivered)
        run = one;
    return one == Delivery::Gone;
}

// One message on its way to a client window: WM_COPYDATA (with `code` and
// `bytes`) or a plain message (with `lParam`).
struct OutMessage {
    std::uint32_t msg = 0;
    std::intptr_t wParam = 0;
    std::uintptr_t code = 0;
    std::intptr_t lParam = 0;
    Packet bytes;
};

// Deliveries that a sender thread starts and collects later, so that one
// thread serves many client windows and a slow window holds up no other.
class IDeliveries {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Finished {
        std::uint64_t batch = 0;
        Delivery result = Delivery::Delivered;
    };
    virtual ~IDeliveries() = default;
    // Starts delivering `messages` to `to`, in this order, each once; the
    // outcome (as deliverAll's, with `deadline` as its time-out) comes out
    // of a later wait() under `batch`. The messages are not used after this
    // returns.
    virtual void start(std::uint64_t batch, Handle to, std::span<const OutMessage> messages, TimePoint deadline) = 0;
    // Waits until a started batch has finished, wake() is called or `until`
    // passes; appends the finished batches to `out`.
    virtual void wait(std::vector<Finished>& out, TimePoint until) = 0;
    // From any thread: ends the wait going on, or else the next one, at once.
    virtual void wake() = 0;
    // From any thread: starts a batch of one WM_COPYDATA block as start()
    // does, but only when it can be written at once without waiting (the
    // window's connection is there and idle, its socket has room). False
    // when the block must go through start(): nothing was sent then.
    virtual bool startNow(std::uint64_t batch, Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes,
                          TimePoint deadline)
    {
        (void)batch, (void)to, (void)wParam, (void)code, (void)bytes, (void)deadline;
        return false;
    }
};

// The process's side of the window messaging.
class IClientLink {
public:
    virtual ~IClientLink() = default;
    // SendMessage of WM_COPYDATA to a client window; false when not delivered.
    virtual bool sendCopyData(Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes) = 0;
    // The same block to several client windows (a push's fan-out). By
    // default one send after another; the platform link sends to all at once
    // and awaits their replies together.
    virtual void sendCopyDataToAll(const std::vector<Handle>& to, std::intptr_t wParam, std::uintptr_t code,
                                   Bytes bytes)
    {
        for (const Handle window : to)
            sendCopyData(window, wParam, code, bytes);
    }
    // SendMessage of a plain message to a client window.
    virtual bool sendMessage(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) = 0;
    // ReplyMessage: releases the client whose message is being handled.
    virtual bool replyMessage(std::intptr_t result) = 0;
    // One send of WM_COPYDATA (msg WM_COPYDATA, with `code` and `bytes`) or
    // of a plain message (with `lParam`) that gives up after `timeout`; made
    // by the delivery queues' sender threads. By default the sends above,
    // without a time-out.
    virtual Delivery deliver(Handle to, std::uint32_t msg, std::intptr_t wParam, std::uintptr_t code,
                             std::intptr_t lParam, Bytes bytes, std::chrono::milliseconds timeout)
    {
        (void)timeout;
        const bool sent = msg == WM_COPYDATA ? sendCopyData(to, wParam, code, bytes) : sendMessage(to, msg, wParam, lParam);
        return sent ? Delivery::Delivered : Delivery::Gone;
    }
    // Several messages for one window, which gets them in this order; each
    // is sent once. Gone when the window went (what follows is not sent),
    // TimedOut when any send timed out, else Delivered. By default one
    // deliver() after another; the platform link writes them all before it
    // awaits the answers, so the window takes them in one go.
    virtual Delivery deliverAll(Handle to, std::span<const OutMessage> messages, std::chrono::milliseconds timeout)
    {
        Delivery result = Delivery::Delivered;
        for (const OutMessage& m : messages)
            if (foldDelivery(result, deliver(to, m.msg, m.wParam, m.code, m.lParam, m.bytes, timeout)))
                break;
        return result;
    }
    // The deliveries of one of the delivery queues' sender threads, made on
    // that thread. By default each batch goes through deliverAll() inside
    // start(), which suits links whose sends return at once; the platform
    // link starts every batch at once and awaits the answers together.
    virtual std::unique_ptr<IDeliveries> deliveries();
    // From any thread: ends the waits of every deliveries made by this link
    // with one call, as wake() on each would; false when the link cannot
    // (the caller then wakes them one by one).
    virtual bool wakeAllDeliveries() { return false; }
};

// The rest of the process, as the client messages need it.
struct SessionHooks {
    // Hands a packet to the server side (send task or broker module).
    std::function<void(Packet)> route;
    // Runs the login; -1 refused or failed, 0 stopped, 1 done.
    std::function<int(const LoginBlock&)> login;
    // Closes one server's connection, or all for 0.
    std::function<void(int server)> logout;
    // Shuts the process down.
    std::function<void()> shutdown;
    // Starts the one-second timer (heartbeat).
    std::function<void()> startTimer;
    // Converts a status text to the wire code page; identity when unset.
    std::function<std::string(std::string_view)> toWireText;
};

class CClientProtocol {
public:
    CClientProtocol(CPacketTables& tables, IClientLink& link, SessionHooks hooks);

    // WM_COMM_CONTROL (wParam: the client's window). Always answers 0.
    std::intptr_t onControl(std::intptr_t wParam, std::intptr_t lParam);
    // WM_COPYDATA from a client: the SendMessage result.
    std::intptr_t onCopyData(std::intptr_t wParam, std::uintptr_t code, Bytes block);

    // A reply from a server (not an announcement answer): CD_REPLY to the
    // window that made the request.
    void deliverReply(Bytes reply);
    // A push from a server: into the subscription's ring, CD_PUSH to every
    // subscriber.
    void deliverPush(Bytes push);

    // WM_COMM_STATUS (server, status) to every status subscriber.
    void sendStatus(int server, int status);
    // CD_STATUS (server, status, text) to every status subscriber; the text
    // is given in UTF-8.
    void sendStatusText(int server, int status, std::string_view text);

    // CD_STATUS with a text already in the wire code page (a server's own
    // ResultMessage), cut at its first zero byte and trailing blanks.
    void sendStatusWire(int server, int status, std::string_view wireText);

    // Sends the kept subscription packets of a server again.
    void resubscribe(int server);

    // A client window that is gone or no longer answers: it leaves every
    // table, and each subscription it was the last subscriber of is ended
    // at its server.
    void removeWindow(Handle window);

    std::int32_t statusKey() const { return m_statusKey.load(); }

private:
    std::intptr_t onRequest(Packet packet);
    std::intptr_t onSubscribe(Packet packet);
    std::intptr_t onUnsubscribe(Packet packet);
    std::intptr_t onLogin(Bytes block);
    std::intptr_t onLogout(Bytes block);
    Packet statusPacket(Handle window, char svcType) const;
    void route(Packet packet);

    CPacketTables& m_tables;
    IClientLink& m_link;
    SessionHooks m_hooks;
    std::atomic<std::int32_t> m_statusKey{0};
};

} // namespace comproc
