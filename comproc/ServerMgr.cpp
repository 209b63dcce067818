#include "ServerMgr.h"

#include <ace/Guard_T.h>

#include <vector>

#include "Trace.h"

namespace comproc {

using ReadGuard = ACE_Read_Guard<ACE_RW_Thread_Mutex>;
using WriteGuard = ACE_Write_Guard<ACE_RW_Thread_Mutex>;

namespace {

RecvRoutes withActivity(RecvRoutes routes, CLoginInfo& login)
{
    if (!routes.markActivity)
        routes.markActivity = [&login](int server) { login.markReceived(server); };
    return routes;
}

} // namespace

CServerMap::CServerMap(CLoginInfo& login, IProcessWindow& window, RecvRoutes routes,
                       std::function<void(Packet)> moduleRoute)
    : m_login(login),
      m_window(window),
      m_moduleRoute(std::move(moduleRoute)),
      m_recv(withActivity(std::move(routes), login)),
      m_send([this](int server) { return find(server); }, [&login](int server) { return login.clearedCount(server); },
             [this](int server, bool owesAnswer, std::uint64_t clearedBefore) {
                 markSent(server, owesAnswer, clearedBefore);
             })
{
}

CServerMap::~CServerMap()
{
    Finalize();
}

int CServerMap::Initialize()
{
    int rc = 0;
    if (m_recv.start(m_login.config.threadRecv) == -1) {
        Trace("CServerMgr::Initialize CConnectorRecv activate failed");
        rc = -1;
    }
    if (m_send.start(m_login.config.threadSend) == -1) {
        Trace("CServerMgr::Initialize CConnectorSend activate failed");
        rc = -1;
    }
    return rc;
}

void CServerMap::Finalize()
{
    CloseAll();
    m_send.stop();
    m_recv.stop();
}

void CServerMap::route(Packet packet)
{
    const int server = PacketView(packet).serverNo();
    if (server >= SERVER_MODULE_FIRST) {
        if (m_moduleRoute)
            m_moduleRoute(std::move(packet));
        else
            Trace("ERROR SECURITY NO[%d]", server);
        return;
    }
    // The caller (the window thread, mostly) never waits for room. A full
    // queue is no sign of a lost server (a burst of requests outruns a busy
    // one too; a server that takes nothing is found by the send time-out),
    // so a request that finds no room is dropped alone, and the client's
    // own time-out answers it. Requests may fill a lane only up to
    // RequestRoom: the rest stays for subscriptions and unsubscriptions,
    // which the tables count as sent, so that a burst of requests never
    // puts them out of step with the server. One of those that still finds
    // no room fails as a send on that connection would: the connection is
    // replaced through the re-login, which subscribes everything again.
    const bool request = PacketView(packet).svcType() == SVC_REQUEST;
    if (m_send.put(packet, &ACE_Time_Value::zero, request ? RequestRoom : CPacketTask::QueueCapacity))
        return;
    Trace("[ERROR] SEND NOT QUEUED [%d] [%.8s]", server, PacketView(packet).trId().data());
    if (request || m_send.lanes() == 0)
        return;
    if (auto connection = find(server); connection && connection->connected())
        connection->sendFailed();
}

void CServerMap::Start(int server, const std::string& address, int port, Packet announcement)
{
    CloseOne(server);
    auto connection = std::make_shared<CQZTCPClient>(server, m_recv, m_window, std::move(announcement));
    connection->setTimeouts(m_sendTimeout, m_readTimeout);
    {
        WriteGuard guard(m_mapLock);
        m_servers.bind(server, connection);
    }
    connection->Open(address, port);
}

void CServerMap::CloseAll()
{
    std::vector<std::shared_ptr<CQZTCPClient>> closing;
    {
        WriteGuard guard(m_mapLock);
        for (auto it = m_servers.begin(); it != m_servers.end(); ++it)
            closing.push_back((*it).int_id_);
        m_servers.unbind_all();
    }
    // Closed outside the lock: joining a connection's threads must not hold
    // up the send task's lookups.
    for (auto& connection : closing)
        connection->Close();
}

void CServerMap::CloseOne(int server)
{
    std::shared_ptr<CQZTCPClient> connection;
    {
        WriteGuard guard(m_mapLock);
        if (m_servers.unbind(server, connection) != 0)
            return;
    }
    connection->Close();
}

std::shared_ptr<CQZTCPClient> CServerMap::find(int server) const
{
    ReadGuard guard(m_mapLock);
    std::shared_ptr<CQZTCPClient> connection;
    if (m_servers.find(server, connection) != 0)
        return nullptr;
    return connection;
}

std::size_t CServerMap::size() const
{
    ReadGuard guard(m_mapLock);
    return m_servers.current_size();
}

void CServerMap::setTimeouts(std::chrono::milliseconds send, std::chrono::milliseconds read)
{
    m_sendTimeout = send;
    m_readTimeout = read;
}

void CServerMap::markSent(int server, bool owesAnswer, std::uint64_t clearedBefore)
{
    m_login.markSent(server, owesAnswer, clearedBefore);
}

} // namespace comproc
