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
