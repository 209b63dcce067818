#pragma once
// The send task: THREAD_SEND threads take packets from the task's queues and
// write each to the connection of the server its ServerNo names, each
// server's packets on one thread in the order they were routed.

#include <cstdint>
#include <functional>
#include <memory>

#include "PacketTask.h"
#include "Protocol.h"

namespace comproc {

class CQZTCPClient;

class CConnectorSend : public CPacketTask {
public:
    using FindConnection = std::function<std::shared_ptr<CQZTCPClient>(int server)>;
    // Taken just before a packet is written: the server's count of cleared
    // debts, handed back to the mark after the write.
    using ClearedCount = std::function<std::uint64_t(int server)>;
    // A packet went to the server; `owesAnswer` for a request or a
    // subscription, which the server owes a byte back for unless something
    // came back since `clearedBefore` was taken.
    using MarkActivity = std::function<void(int server, bool owesAnswer, std::uint64_t clearedBefore)>;

    CConnectorSend(FindConnection find, ClearedCount cleared, MarkActivity mark);
    ~CConnectorSend() override;

    // Runs on the sending thread after each packet is written and before
    // its server's activity is marked (tests hold the thread there). Set it
    // before the packets it is for are routed.
    void setAfterWrite(std::function<void(Bytes packet)> hook) { m_afterWrite = std::move(hook); }

protected:
    void process(Bytes packet) override;

private:
    FindConnection m_find;
    ClearedCount m_cleared;
    MarkActivity m_mark;
    std::function<void(Bytes packet)> m_afterWrite;
};

} // namespace comproc
