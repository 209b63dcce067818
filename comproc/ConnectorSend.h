#pragma once
// The send task: THREAD_SEND threads take packets from the task's queue and
// write each to the connection of the server its ServerNo names.
#include <ace/Task.h>

#include <functional>
#include <memory>

#include "Protocol.h"

namespace comproc {

class CQZTCPClient;

class CConnectorSend : public ACE_Task<ACE_MT_SYNCH> {
public:
    using FindConnection = std::function<std::shared_ptr<CQZTCPClient>(int server)>;
    using MarkActivity = std::function<void(int server)>;

    CConnectorSend(FindConnection find, MarkActivity mark);
    ~CConnectorSend() override;

    // Starts `threads` threads (none for 0); -1 when they cannot start.
    int start(int threads);
    // Ends the threads: the queue is closed and they leave their loop.
    void stop();
    // Queues a packet; false when the queue is closed.
    bool put(Packet packet);

    int svc() override;

private:
    FindConnection m_find;
    MarkActivity m_mark;
};

} // namespace comproc
