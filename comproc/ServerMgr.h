#pragma once
// CServerMap, the root object of the communication process's server side:
// the map of server connections (number -> CQZTCPClient) under a
// reader/writer lock, the send and receive tasks, and the router that
// decides where an outgoing packet goes.
#include <ace/Map_Manager.h>
#include <ace/Null_Mutex.h>
#include <ace/RW_Thread_Mutex.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "ConnectorRecv.h"
#include "ConnectorSend.h"
#include "LoginInfo.h"
#include "Protocol.h"
#include "TCPClient.h"

namespace comproc {

class IProcessWindow;

class CServerMap {
public:
    // `moduleRoute` takes the packets for servers numbered 900 and above
    // (broker modules); without it they are dropped with a trace.
    CServerMap(CLoginInfo& login, IProcessWindow& window, RecvRoutes routes,
               std::function<void(Packet)> moduleRoute = {});
    ~CServerMap();

    // Starts the receive and send tasks with the configured thread counts.
    int Initialize();
    // Ends the tasks and closes every connection.
    void Finalize();

    // Bytes of requests a send lane takes before it refuses more; the rest
    // of its capacity is kept for the other packets.
    static constexpr std::size_t RequestRoom = CPacketTask::QueueCapacity - 1024 * 1024;

    // Servers 900 and above: the broker module; others: the send task,
    // without waiting for room.
    void route(Packet packet);

    // Creates the connection of a server, binds it and starts its connect
    // thread (a connection already bound under that number is closed first).
    void Start(int server, const std::string& address, int port, Packet announcement);
    void CloseAll();
    void CloseOne(int server);
    std::shared_ptr<CQZTCPClient> find(int server) const;
    std::size_t size() const;

    // A packet went to the server: its idle counter starts again, and a
    // request or subscription makes it owe a byte back unless something
    // came back since `clearedBefore` was taken (CLoginInfo::markSent).
    void markSent(int server, bool owesAnswer, std::uint64_t clearedBefore);

    // Bounds of every send to a server and of the rest of a packet once it
    // has begun, for the connections started from now on.
    void setTimeouts(std::chrono::milliseconds send, std::chrono::milliseconds read);

    CConnectorSend& sender() { return m_send; }
    CConnectorRecv& receiver() { return m_recv; }

private:
    using ServerTable = ACE_Map_Manager<int, std::shared_ptr<CQZTCPClient>, ACE_Null_Mutex>;

    CLoginInfo& m_login;
    IProcessWindow& m_window;
    std::function<void(Packet)> m_moduleRoute;
    std::chrono::milliseconds m_sendTimeout{10000};
    std::chrono::milliseconds m_readTimeout{10000};
    mutable ACE_RW_Thread_Mutex m_mapLock;
    mutable ServerTable m_servers{CLoginInfo::MaxServers};
    CConnectorRecv m_recv;
    CConnectorSend m_send;
};

} // namespace comproc
