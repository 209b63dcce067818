#include "PacketTask.h"

#include <ace/Message_Block.h>

namespace comproc {

int CPacketTask::start(int threads)
{
    if (threads <= 0)
        return 0;
    return activate(THR_NEW_LWP | THR_JOINABLE, threads);
}

void CPacketTask::stop()
{
    msg_queue()->deactivate();
    wait();
    msg_queue()->flush();
}

bool CPacketTask::put(Packet packet)
{
    auto* block = new ACE_Message_Block(packet.size());
    block->copy(reinterpret_cast<const char*>(packet.data()), packet.size());
    if (putq(block) == -1) {
        block->release();
        return false;
    }
    return true;
}

} // namespace comproc
