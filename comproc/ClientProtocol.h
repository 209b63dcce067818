#pragma once
// What the communication process does with each message of a client
// (WM_COMM_CONTROL and the WM_COPYDATA blocks), and how replies, pushes and
// status notices reach the client windows. The client windows, the server
// connections and the login are reached through the interface and hooks
// below, so the logic runs the same under tests and in the program.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "PacketTables.h"
#include "Protocol.h"

namespace comproc {

// How the relay reaches client windows. Nothing here waits for a window:
// each message is queued for its window and the call returns at once (the
// delivery to the windows is CClientOutbox's).
class IClientWindows {
public:
    virtual ~IClientWindows() = default;
    // Queues WM_COPYDATA for the window; false when the window takes
    // nothing more (gone, or cut off for not reading).
    virtual bool queueCopyData(Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes) = 0;
    // The same block for several windows (a push's fan-out).
    virtual void queueCopyDataToAll(const std::vector<Handle>& to, std::intptr_t wParam, std::uintptr_t code,
                                    Bytes bytes)
    {
        for (const Handle window : to)
            queueCopyData(window, wParam, code, bytes);
    }
    // Queues a plain message for the window.
    virtual bool queueMessage(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) = 0;
    // ReplyMessage: answers the client whose message the window thread is
    // handling now (a short write to a client that waits for it).
    virtual bool replyMessage(std::intptr_t result) = 0;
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
    CClientProtocol(CPacketTables& tables, IClientWindows& clients, SessionHooks hooks);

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
    IClientWindows& m_clients;
    SessionHooks m_hooks;
    std::atomic<std::int32_t> m_statusKey{0};
};

} // namespace comproc
