#pragma once
// A task whose threads take packets from its message queue: the common part
// of the send and the receive task. Each derived task runs its own svc()
// loop and calls stop() in its destructor, while its svc() is still whole.
#include <ace/Task.h>

#include "Protocol.h"

namespace comproc {

class CPacketTask : public ACE_Task<ACE_MT_SYNCH> {
public:
    // Starts `threads` threads (none for 0); -1 when they cannot start.
    int start(int threads);
    // Ends the threads: the queue is closed and they leave their loop.
    void stop();
    // Queues a copy of the packet; false when the queue is closed.
    bool put(Packet packet);
};

} // namespace comproc
