#pragma once
// The send task: THREAD_SEND threads take packets from the task's queues and
// write each to the connection of the server its ServerNo names, each
// server's packets on one thread in the order they were routed.

#include <functional>
#include <memory>

#include "PacketTask.h"
#include "Protocol.h"

namespace comproc {

class CQZTCPClient;

class CConnectorSend : public CPacketTask {
public:
    using FindConnection = std::function<std::shared_ptr<CQZTCPClient>(int server)>;
    // A packet went to the server; `owesAnswer` for a request or a
    // subscription, which the server owes a byte back for.
    using MarkActivity = std::function<void(int server, bool owesAnswer)>;

    CConnectorSend(FindConnection find, MarkActivity mark);
    ~CConnectorSend() override;

protected:
    void process(Bytes packet) override;

private:
    FindConnection m_find;
    MarkActivity m_mark;
};

} // namespace comproc
