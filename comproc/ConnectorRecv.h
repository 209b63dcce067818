#pragma once
// The receive task: THREAD_RECV threads take the packets the connections
// read and route them by service type, each server's packets on one thread
// in the order they came. Replies and pushes are only queued for the client
// windows, by the connection's own thread when its server has nothing
// waiting in the lane.
#include <functional>

#include "PacketTask.h"
#include "Protocol.h"

namespace comproc {

struct RecvRoutes {
    std::function<void(int server)> markActivity;
    std::function<void(Bytes)> reply;                // CD_REPLY delivery
    std::function<void(Bytes)> push;                 // CD_PUSH delivery
    std::function<void(Bytes)> announcementAnswer;   // TRN99102 answers
    std::function<void(Bytes)> disconnectNotice;     // '9' with TrId "99999999"
    std::function<void(int server)> unknownService;  // re-login of every server
};

class CConnectorRecv : public CPacketTask {
public:
    explicit CConnectorRecv(RecvRoutes routes);
    ~CConnectorRecv() override;

    // Routes one packet (what each thread does with what it takes).
    void handle(Bytes packet);

protected:
    void process(Bytes packet) override { handle(packet); }
    // Replies and pushes only queue messages for client windows: the thread
    // that read them may hand them over itself (see take()).
    bool handleNow(Bytes packet) const override;

private:
    RecvRoutes m_routes;
};

} // namespace comproc
