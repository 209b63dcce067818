#include "TCPClient.h"

#include <ace/Guard_T.h>
#include <ace/OS_NS_sys_socket.h>
#include <ace/SOCK_Connector.h>

#include <cerrno>
#include <chrono>

#include "ConnectorRecv.h"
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
    // The connector leaves the socket non-blocking after a timed connect; the
    // receive thread blocks in its reads.
    stream.disable(ACE_NONBLOCK);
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
    m_recvThread = std::thread([this] {
        while (!m_stopping && OnRecv()) {
        }
    });
}

bool CTCPClient::readExactly(std::uint8_t* into, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        // Reads go in pieces of at most 2048 bytes.
        const std::size_t piece = std::min<std::size_t>(n - done, 2048);
        const ssize_t got = m_stream.recv(into + done, piece);
        if (got == 0)
            return false;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (!m_stopping)
                Trace("Recv Fail Error : %d", errno);
            return false;
        }
        done += static_cast<std::size_t>(got);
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
        // A blocking send: a timed one would switch the shared handle to
        // non-blocking under the receive thread's read. Close() shuts the
        // socket down, which ends a stalled send.
        size_t transferred = 0;
        if (m_failNextSend.exchange(false)) {
            errno = EPIPE;
            sent = -1;
        } else {
            sent = m_stream.send_n(packet.data(), packet.size(), nullptr, &transferred);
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
    Packet packet(hdr::RequestSize);
    if (!readExactly(packet.data(), hdr::DataLengthSize)) {
        if (!stopping()) {
            Trace("[%d] TCP RECV DATA ERROR [%d] [%d]", m_server, 0, static_cast<int>(hdr::DataLengthSize));
            onConnectionLost();
        }
        return false;
    }
    // The length prefix must be five ASCII digits; anything else means the
    // stream has lost its framing.
    const long long length = parseDigits(packet, hdr::DataLength, hdr::DataLengthSize);
    if (length < 0) {
        Trace("[%d]RECV DATA Length ERROR DATA [%.5s]", m_server, reinterpret_cast<const char*>(packet.data()));
        onConnectionLost();
        return false;
    }
    packet.resize(hdr::RequestSize + static_cast<std::size_t>(length));
    const std::size_t rest = packet.size() - hdr::DataLengthSize;
    if (!readExactly(packet.data() + hdr::DataLengthSize, rest)) {
        if (!stopping()) {
            Trace("[%d]RECV DATA Length ERROR DATA [%d=%d]", m_server, 0, static_cast<int>(rest));
            onConnectionLost();
        }
        return false;
    }
    m_receiver.put(std::move(packet));
    return true;
}

void CQZTCPClient::onConnectionLost()
{
    if (m_lostReported.exchange(true))
        return;
    m_window.post(WM_COMM_STATUS, 0, m_server);
}

} // namespace comproc
