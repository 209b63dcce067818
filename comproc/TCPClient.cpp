#include "TCPClient.h"

#include <ace/ACE.h>
#include <ace/Guard_T.h>
#include <ace/Message_Block.h>
#include <ace/OS_NS_sys_socket.h>
#include <ace/SOCK_Connector.h>

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "ConnectorRecv.h"
#include "Framing.h"
#include "ProcessWindow.h"
#include "Trace.h"

namespace comproc {

// ------------------------------------------------------------------ CTCPClient

CTCPClient::CTCPClient() = default;

CTCPClient::~CTCPClient()
{
    Close();
}

void CTCPClient::Open(const std::string& address, int port)
{
    if (m_connectThread.joinable()) {
        m_stopping = true;
        m_wake.notify_all();
        m_connectThread.join();
    }
    m_address = address;
    m_port = port;
    m_stopping = false;
    m_connectThread = std::thread([this] { connectLoop(); });
}

int CTCPClient::Connect(const ACE_Time_Value* timeout)
{
    ACE_SOCK_Stream stream;
    ACE_SOCK_Connector connector;
    const ACE_INET_Addr addr(static_cast<u_short>(m_port), m_address.c_str(), AF_INET);
    if (connector.connect(stream, addr, timeout, ACE_Addr::sap_any, 1) == -1) {
        const int error = errno ? errno : ECONNREFUSED;
        stream.close();
        return error;
    }
    // Non-blocking for good: the timed sends and reads then never switch the
    // mode of a handle that the other thread is using.
    stream.enable(ACE_NONBLOCK);
    // A server that vanishes without closing (its machine or the network
    // gone) is found by the probes even while it owes nothing.
    int on = 1;
    int idle = KeepAliveSet.idle, interval = KeepAliveSet.interval, probes = KeepAliveSet.probes;
    stream.set_option(SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    stream.set_option(IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    stream.set_option(IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    stream.set_option(IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    {
        std::lock_guard guard(m_socketLock);
        if (m_stopping) {
            stream.close();
            return ECANCELED;
        }
        m_stream.set_handle(stream.get_handle());
        stream.set_handle(ACE_INVALID_HANDLE);
    }
    Trace("CONNECT SUCCESS [%d]", m_port);
    m_connected = true;
    OnOpen();
    return 0;
}

void CTCPClient::connectLoop()
{
    const ACE_Time_Value attempt(AttemptSeconds);
    while (!m_stopping) {
        const int error = Connect(&attempt);
        if (error == 0 || error == ECANCELED)
            return;
        if (!pause(RetryMilliseconds))
            return;
        if (error == ECONNREFUSED && !pause(RefusedMilliseconds))
            return;
    }
}

bool CTCPClient::pause(int milliseconds)
{
    if (m_pauseHook)
        return m_pauseHook(milliseconds) && !m_stopping;
    return sleepUnlessClosed(milliseconds);
}

bool CTCPClient::sleepUnlessClosed(int milliseconds)
{
    std::unique_lock lock(m_waitLock);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_stopping.load(); });
}

void CTCPClient::shutdownSocket()
{
    std::lock_guard guard(m_socketLock);
    if (m_stream.get_handle() != ACE_INVALID_HANDLE)
        ACE_OS::shutdown(m_stream.get_handle(), ACE_SHUTDOWN_BOTH);
}

void CTCPClient::Close()
{
    {
        std::lock_guard guard(m_waitLock);
        m_stopping = true;
    }
    m_wake.notify_all();
    shutdownSocket();
    if (m_connectThread.joinable() && m_connectThread.get_id() != std::this_thread::get_id())
        m_connectThread.join();
    StopRecv();
    if (m_recvThread.joinable() && m_recvThread.get_id() != std::this_thread::get_id())
        m_recvThread.join();
    // A send task thread may be inside sendPacket: the handle is closed only
    // once it is out.
    ACE_Guard<ACE_Thread_Mutex> sendGuard(m_sendLock);
    std::lock_guard guard(m_socketLock);
    m_connected = false;
    m_stream.close();
}

void CTCPClient::startRecvThread()
{
    if (m_recvThread.joinable()) {
        shutdownSocket();
        m_recvThread.join();
    }
    // Nothing read on an earlier connection is part of this one.
    m_readFrom = m_readTo = 0;
    m_recvThread = std::thread([this] {
        while (!m_stopping && OnRecv()) {
        }
    });
}

void CTCPClient::setTimeouts(std::chrono::milliseconds send, std::chrono::milliseconds read)
{
    m_sendTimeout.msec(static_cast<long>(send.count()));
    m_readTimeout.msec(static_cast<long>(read.count()));
}

bool CTCPClient::readExactly(std::uint8_t* into, std::size_t n, bool bounded)
{
    std::size_t done = 0;
    while (done < n) {
        if (m_readFrom < m_readTo) {
            const std::size_t take = std::min(n - done, m_readTo - m_readFrom);
            std::memcpy(into + done, m_readBuffer.data() + m_readFrom, take);
            m_readFrom += take;
            done += take;
            continue;
        }
        // Reads go in pieces of at most 2048 bytes, each taking what the
        // socket holds (a small packet is one read, not one per part of it);
        // what is left over waits for the next call.
        m_readFrom = m_readTo = 0;
        const ssize_t rc = ACE_OS::recv(m_stream.get_handle(), reinterpret_cast<char*>(m_readBuffer.data()),
                                        m_readBuffer.size());
        if (rc > 0) {
            m_readTo = static_cast<std::size_t>(rc);
            continue;
        }
        if (rc == 0)
            return false;
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK || errno == EAGAIN) {
            // Nothing there yet: wait without end for the first byte of a
            // packet, up to the read time-out for each later piece.
            if (ACE::handle_read_ready(m_stream.get_handle(), bounded ? &m_readTimeout : nullptr) != -1)
                continue;
            if (errno == EINTR)
                continue;
        }
        if (!m_stopping) {
            if (errno == ETIME)
                Trace("Recv Time Out [%d] [%d]", static_cast<int>(done), static_cast<int>(n));
            else
                Trace("Recv Fail Error : %d", errno);
        }
        return false;
    }
    return true;
}

CTCPClient::SendResult CTCPClient::sendPacket(Bytes packet)
{
    ssize_t sent;
    {
        ACE_Guard<ACE_Thread_Mutex> guard(m_sendLock);
        if (!m_connected)
            return SendResult::NotConnected;
        // A server that takes nothing makes the send time out; Close() shuts
        // the socket down, which ends a send that is waiting for room.
        size_t transferred = 0;
        if (m_failNextSend.exchange(false)) {
            errno = EPIPE;
            sent = -1;
        } else {
            // MSG_NOSIGNAL: a peer that has closed its end makes the send
            // fail with EPIPE instead of raising SIGPIPE.
            sent = m_stream.send_n(packet.data(), packet.size(), MSG_NOSIGNAL, &m_sendTimeout, &transferred);
            if (sent < 0 && errno == ETIME)
                Trace("SEND TIME OUT [%d] [%d]", static_cast<int>(transferred), static_cast<int>(packet.size()));
            if (sent <= 0 || transferred != packet.size())
                sent = -1;
        }
    }
    if (sent < 0) {
        if (!m_stopping) {
            // A connection whose send failed has lost its framing: it is
            // replaced like one whose read failed.
            shutdownSocket();
            onConnectionLost();
        }
        return SendResult::Failed;
    }
    return SendResult::Sent;
}

void CTCPClient::sendFailed()
{
    if (m_stopping || !m_connected)
        return;
    shutdownSocket();
    onConnectionLost();
}

CTCPClient::KeepAlive CTCPClient::keepAlive()
{
    std::lock_guard guard(m_socketLock);
    KeepAlive k;
    int on = 0;
    int size = sizeof on;
    if (!m_connected || m_stream.get_option(SOL_SOCKET, SO_KEEPALIVE, &on, &size) != 0 || !on)
        return k;
    size = sizeof k.idle;
    m_stream.get_option(IPPROTO_TCP, TCP_KEEPIDLE, &k.idle, &size);
    size = sizeof k.interval;
    m_stream.get_option(IPPROTO_TCP, TCP_KEEPINTVL, &k.interval, &size);
    size = sizeof k.probes;
    m_stream.get_option(IPPROTO_TCP, TCP_KEEPCNT, &k.probes, &size);
    return k;
}

// ---------------------------------------------------------------- CQZTCPClient

CQZTCPClient::CQZTCPClient(int server, CConnectorRecv& receiver, IProcessWindow& window, Packet announcement)
    : m_server(server), m_receiver(receiver), m_window(window), m_announcement(std::move(announcement))
{
}

CQZTCPClient::~CQZTCPClient()
{
    Close();
}

bool CQZTCPClient::OnOpen()
{
    startRecvThread();
    Trace("TCP OnOpen Server [%d]", m_server);
    if (!m_announcement.empty() && sendPacket(m_announcement) != SendResult::Sent)
        Trace("[ERROR] SEND PACKET !! [%d]", errno);
    return true;
}

void CQZTCPClient::StopRecv()
{
    // The receive thread leaves its read when Close shuts the socket down.
}

bool CQZTCPClient::OnRecv()
{
    // The wait for the next packet is unbounded; once it has begun, the rest
    // must come within the read time-out.
    struct Source : IFrameSource {
        explicit Source(CQZTCPClient& client) : client(client) {}
        bool read(std::uint8_t* into, std::size_t n, bool bounded) override
        {
            return client.readExactly(into, n, bounded);
        }
        CQZTCPClient& client;
    } source(*this);
    const Frame frame = readFrame(source);
    switch (frame.status) {
    case FrameStatus::Packet:
        m_receiver.take(frame.block);
        return true;
    case FrameStatus::NoPrefix:
        if (!stopping())
            Trace("[%d] TCP RECV DATA ERROR [%d] [%d]", m_server, 0, static_cast<int>(hdr::DataLengthSize));
        break;
    case FrameStatus::BadPrefix:
        // The length prefix must be five ASCII digits; anything else means
        // the stream has lost its framing.
        Trace("[%d]RECV DATA Length ERROR DATA [%.5s]", m_server, reinterpret_cast<const char*>(frame.prefix));
        break;
    case FrameStatus::ShortBody:
        if (!stopping())
            Trace("[%d]RECV DATA Length ERROR DATA [%d=%d]", m_server, 0, static_cast<int>(frame.expected));
        break;
    }
    if (!stopping() || frame.status == FrameStatus::BadPrefix)
        onConnectionLost();
    return false;
}

void CQZTCPClient::onConnectionLost()
{
    if (m_lostReported.exchange(true))
        return;
    m_window.post(WM_COMM_STATUS, 0, m_server);
}

} // namespace comproc
