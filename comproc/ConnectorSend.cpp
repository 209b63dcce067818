#include "ConnectorSend.h"

#include <ace/Message_Block.h>

#include <cerrno>
#include <thread>

#include "TCPClient.h"
#include "Trace.h"

namespace comproc {

CConnectorSend::CConnectorSend(FindConnection find, MarkActivity mark)
    : m_find(std::move(find)), m_mark(std::move(mark))
{
}

CConnectorSend::~CConnectorSend()
{
    stop();
}

int CConnectorSend::start(int threads)
{
    if (threads <= 0)
        return 0;
    return activate(THR_NEW_LWP | THR_JOINABLE, threads);
}

void CConnectorSend::stop()
{
    msg_queue()->deactivate();
    wait();
    msg_queue()->flush();
}

bool CConnectorSend::put(Packet packet)
{
    auto* block = new ACE_Message_Block(packet.size());
    block->copy(reinterpret_cast<const char*>(packet.data()), packet.size());
    if (putq(block) == -1) {
        block->release();
        return false;
    }
    return true;
}

int CConnectorSend::svc()
{
    for (;;) {
        ACE_Message_Block* block = nullptr;
        if (getq(block) == -1) {
            if (!msg_queue()->deactivated())
                Trace("[ERROR] ConnectorSend this->getq(pMb)");
            return 0;
        }
        const Bytes packet(reinterpret_cast<const std::uint8_t*>(block->rd_ptr()), block->length());
        const int server = PacketView(packet).serverNo();
        if (auto connection = m_find(server)) {
            if (connection->sendPacket(packet) == CTCPClient::SendResult::Sent)
                m_mark(server);
            else
                Trace("[ERROR] SEND PACKET !! [%d]", errno);
        } else {
            Trace("[ERROR] CConnectorSend not found server [%d]", server);
        }
        block->release();
        std::this_thread::yield();
    }
}

} // namespace comproc
