#pragma once
// The stand-in servers: the firm's login server and its data servers played
// on loopback, framed as the real ones (five length digits, the 88-byte
// header, 172 bytes for replies). The data server answers requests through a
// table of TR handlers, so market-data TRs slot in beside the default echo.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Protocol.h"

namespace kivservers {

using comproc::Packet;

// One accepted connection.
class Connection {
public:
    explicit Connection(int fd) : m_fd(fd) {}
    ~Connection();
    // Writes the whole packet; false when the peer is gone.
    bool send(comproc::Bytes bytes);
    // Shuts the connection down (its reader ends).
    void drop();
    // True from the moment drop() is called, before the reader has ended.
    bool dropped();
    int fd() const { return m_fd; }

    // A muted connection stays open but gets nothing more: no answer, no
    // push (a server gone silent without closing).
    void mute() { m_muted = true; }
    bool muted() const { return m_muted.load(); }
    // A paused connection stays open but its reader takes nothing more off
    // it, until it is dropped or reading resumes (a server that stopped
    // reading).
    void pauseReading();
    void resumeReading();
    // The reader's wait before each packet; false once dropped.
    bool waitWhilePaused();

private:
    int m_fd;
    std::mutex m_sendLock;
    std::atomic<bool> m_muted{false};
    std::mutex m_pauseLock;
    std::condition_variable m_resume;
    bool m_paused = false;
    bool m_dropped = false;
};
using ConnectionPtr = std::shared_ptr<Connection>;

// A listener on 127.0.0.1 with one reader thread per connection.
class Listener {
public:
    virtual ~Listener();
    // Binds 127.0.0.1:port (0 picks a free port) and starts accepting.
    bool start(int port = 0);
    void stop();
    int port() const { return m_port; }
    // Shuts every open connection down.
    void dropConnections();
    std::size_t connectionCount();
    // Reader threads not yet joined: one per open connection, and at most
    // one more whose connection has ended.
    std::size_t readerThreads();

protected:
    virtual void onPacket(const ConnectionPtr& connection, Packet packet) = 0;
    virtual void onClosed(const ConnectionPtr&) {}
    std::vector<ConnectionPtr> connections();

private:
    void acceptLoop();
    void readLoop(ConnectionPtr connection);

    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    std::mutex m_lock;
    std::vector<ConnectionPtr> m_connections;
    // The reader of each open connection, by its thread's id. A reader that
    // ends moves itself to m_finished and joins the one there before it, so
    // a server that sees many connections come and go keeps at most one
    // ended thread.
    std::map<std::thread::id, std::thread> m_readers;
    std::thread m_finished;
};

// A reply to `request`: its header echoed with SvcType '4', the result code
// and message, then `data`.
Packet makeReply(const Packet& request, std::string_view data, int resultCode = 0, std::string_view message = {});

// Packets a server has received, for tests and the log.
class PacketLog {
public:
    void add(const Packet& packet);
    std::vector<Packet> all();
    // Waits until `pred` holds for the log or the time-out passes.
    bool waitFor(const std::function<bool(const std::vector<Packet>&)>& pred, std::chrono::milliseconds timeout);
    std::size_t countTrId(std::string_view trId);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Packet> m_packets;
};

struct ServerRecord {
    int number = 0;
    std::string address = "127.0.0.1";
    int port = 0;
};

class LoginServer : public Listener {
public:
    struct Account {
        std::string userId;
        std::string passWd;
        std::string publicKey;
    };
    struct Settings {
        std::vector<ServerRecord> servers;
        std::string loginCode = "LC000001";
        std::string loginKey = "LOGINKEY0123456789ABCDEFGHIJKLMN";
        int resultCode = 0;
        std::string resultMessage;   // CP949 bytes
        bool alreadyConnected = false;  // answer 9111 to a normal ('C') login
        bool silent = false;            // never answer
        int claimedCount = -1;          // server count written in the answer; -1: the real one
        // When set, a login must bring this user id, password (PassWd) and
        // certificate password (PublicKey); any other answers BadLoginCode.
        std::optional<Account> account;
    };
    static constexpr int BadLoginCode = 8001;
    static constexpr const char* BadLoginMessage = "아이디 또는 비밀번호가 맞지 않습니다.";

    ~LoginServer() override { stop(); }
    void configure(Settings settings);
    PacketLog& log() { return m_log; }

protected:
    void onPacket(const ConnectionPtr& connection, Packet packet) override;

private:
    std::mutex m_lock;
    Settings m_settings;
    PacketLog m_log;
};

class DataServer : public Listener {
public:
    // Builds the reply data of one TR from the request packet.
    using TrHandler = std::function<std::string(const Packet& request)>;
    // Builds the data of the next push of a subscription; empty data are
    // not pushed.
    using PushMaker = std::function<std::string(const std::string& trId, const std::string& subject, long sequence)>;

    // Builds the whole reply packet of a request (its subject and result
    // included), or nothing to leave the request unanswered.
    using PacketHandler = std::function<std::optional<Packet>(const Packet& request)>;

    explicit DataServer(int number);
    ~DataServer() override;

    int number() const { return m_number; }
    void setHandler(const std::string& trId, TrHandler handler);
    // Takes precedence over a TrHandler of the same TR.
    void setPacketHandler(const std::string& trId, PacketHandler handler);
    // Reply data for TRs without a handler; empty echoes the request's data.
    void setDefaultReply(std::string data);
    // Result of the announcement answer, and its service type ('4' or '9').
    void setAnnouncementAnswer(int resultCode, char svcType = comproc::SVC_REPLY);
    void setPushMaker(PushMaker maker);
    // Pushes to every subscription every `interval` (0 stops the pushes).
    // Returns once a push the loop had begun is sent: pushes sent after it
    // come after the loop's, and with 0 the loop sends none.
    void setPushInterval(std::chrono::milliseconds interval);
    // One push to every subscription now; returns how many were sent.
    int pushNow();
    // Sends raw bytes on every open connection.
    void sendRaw(comproc::Bytes bytes);
    // Sends the disconnect notice on every open connection.
    void sendDisconnectNotice();
    // The connections open now get nothing more from the server, or have
    // nothing more read from them; later connections are served as before.
    void muteConnections();
    void stopReadingConnections();
    void resumeReadingConnections();

    PacketLog& log() { return m_log; }
    // Subscriptions of the connections not dropped: a dropped connection's
    // stop counting when it is dropped, not once its reader has ended, so a
    // count reached after a drop is made of subscriptions sent again.
    std::size_t subscriptionCount();

protected:
    void onPacket(const ConnectionPtr& connection, Packet packet) override;
    void onClosed(const ConnectionPtr& connection) override;

private:
    struct Subscription {
        ConnectionPtr connection;
        Packet header;  // the subscription's 88-byte header
        std::string trId;
        std::string subject;
        long sequence = 0;
    };
    void pushLoop();

    const int m_number;
    std::mutex m_lock;
    std::map<std::string, TrHandler> m_handlers;
    std::map<std::string, PacketHandler> m_packetHandlers;
    std::string m_defaultReply;
    int m_announceResult = 0;
    char m_announceSvc = comproc::SVC_REPLY;
    PushMaker m_pushMaker;
    std::vector<Subscription> m_subscriptions;
    std::chrono::milliseconds m_interval{0};
    bool m_loopPushing = false;   // the loop sends a push without the lock
    std::condition_variable m_wake;
    std::atomic<bool> m_stopping{false};
    std::thread m_pushThread;
    PacketLog m_log;
};

} // namespace kivservers
