#pragma once
// TCP clients of the communication process. CTCPClient is a blocking client
// with a connect thread that retries without end and a receive thread;
// CQZTCPClient is the lasting connection to one server: it reads framed
// packets into the receive task and announces the user on every connect.
//
// Threads stop cooperatively: Close() shuts the socket down, wakes the
// retry wait and joins both threads, so a connection's threads are gone
// before it is freed.
//
// The socket stays non-blocking once connected and every send and read on
// it is bounded: a send must finish within the send time-out, and a packet
// whose first byte has come must be whole within the read time-out. Only
// the wait for the next packet has no bound: a server that owes an answer
// and sends nothing is found by the timer's count of seconds, and a peer
// that vanished by TCP keep-alive (probes after 30 s idle, every 5 s, three
// unanswered end the connection).
#include <ace/INET_Addr.h>
#include <ace/SOCK_Stream.h>
#include <ace/Thread_Mutex.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Protocol.h"

namespace comproc {

class CConnectorRecv;
class IProcessWindow;

class CTCPClient {
public:
    CTCPClient();
    virtual ~CTCPClient();
    CTCPClient(const CTCPClient&) = delete;
    CTCPClient& operator=(const CTCPClient&) = delete;

    // Stores the address and starts the connect thread (ending a running one).
    void Open(const std::string& address, int port);
    // One connect attempt with a time-out (none when null); runs OnOpen on
    // success. Returns 0, or the errno of the failure.
    int Connect(const ACE_Time_Value* timeout);
    // Stops the threads and closes the socket.
    void Close();

    bool connected() const { return m_connected.load(); }
    const std::string& address() const { return m_address; }
    int port() const { return m_port; }

    // Sends the whole packet (one writer at a time). false when the socket is
    // not connected or the send failed.
    enum class SendResult { Sent, NotConnected, Failed };
    SendResult sendPacket(Bytes packet);
    // A packet for this connection could not be handed over: taken as a
    // failed send (the connection is given up and reported lost).
    void sendFailed();

    // The keep-alive of the connected socket: idle seconds before the first
    // probe, seconds between probes, probes; zeros when not connected.
    struct KeepAlive {
        int idle = 0, interval = 0, probes = 0;
    };
    KeepAlive keepAlive();
    static constexpr KeepAlive KeepAliveSet{30, 5, 3};

    // Bounds of a send and of the rest of a packet once it has begun.
    void setTimeouts(std::chrono::milliseconds send, std::chrono::milliseconds read);

    // Time of one connect attempt of the connect thread, and the waits after
    // a failed one (1 s, 5 s more when refused).
    static constexpr int AttemptSeconds = 2;
    static constexpr int RetryMilliseconds = 1000;
    static constexpr int RefusedMilliseconds = 5000;

    // The connect thread's wait between attempts: true to go on, false to
    // stop. By default sleepUnlessClosed; replaceable (before Open) so the
    // retry timing can be checked without waiting it out.
    using Pause = std::function<bool(int milliseconds)>;
    void setPause(Pause pause) { m_pauseHook = std::move(pause); }
    // Sleeps unless Close() interrupts the sleep; false when interrupted.
    bool sleepUnlessClosed(int milliseconds);

    // Makes the next send fail as on a broken socket. A failed send cannot be
    // provoked on loopback without the read failing first, and the two take
    // the same way out; this lets the send's way be exercised on its own.
    void failNextSend() { m_failNextSend = true; }

protected:
    virtual bool OnRecv() { return true; }
    virtual void StopRecv() {}
    virtual bool OnOpen() { return true; }

    // Starts the receive thread (OnRecv until it fails or the client stops).
    void startRecvThread();
    // Reads exactly n bytes, waiting without end (`bounded` false) or up to
    // the read time-out; false on a closed peer, an error or the time-out.
    bool readExactly(std::uint8_t* into, std::size_t n, bool bounded);
    // Called when a read or a send on the connected socket failed, unless the
    // client is stopping.
    virtual void onConnectionLost() {}
    bool stopping() const { return m_stopping.load(); }

private:
    void connectLoop();
    bool pause(int milliseconds);
    void shutdownSocket();

    std::string m_address;
    int m_port = 0;
    ACE_SOCK_Stream m_stream;
    std::mutex m_socketLock;      // the handle against Close
    ACE_Thread_Mutex m_sendLock;  // one packet on the wire at a time
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_failNextSend{false};
    ACE_Time_Value m_sendTimeout{10};
    ACE_Time_Value m_readTimeout{10};
    // What the receive thread has read and not handed out yet.
    std::array<std::uint8_t, 2048> m_readBuffer{};
    std::size_t m_readFrom = 0;
    std::size_t m_readTo = 0;
    Pause m_pauseHook;
    std::mutex m_waitLock;
    std::condition_variable m_wake;
    std::thread m_connectThread;
    std::thread m_recvThread;
};

class CQZTCPClient : public CTCPClient {
public:
    CQZTCPClient(int server, CConnectorRecv& receiver, IProcessWindow& window, Packet announcement);
    ~CQZTCPClient() override;

    int server() const { return m_server; }

protected:
    bool OnRecv() override;
    void StopRecv() override;
    bool OnOpen() override;
    void onConnectionLost() override;

private:
    const int m_server;
    CConnectorRecv& m_receiver;
    IProcessWindow& m_window;
    const Packet m_announcement;
    std::atomic<bool> m_lostReported{false};
};

} // namespace comproc
