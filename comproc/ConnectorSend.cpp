#include "ConnectorSend.h"

#include <cerrno>

#include "TCPClient.h"
#include "Trace.h"

namespace comproc {

CConnectorSend::CConnectorSend(FindConnection find, MarkActivity mark)
    : CPacketTask("ConnectorSend"), m_find(std::move(find)), m_mark(std::move(mark))
{
}

CConnectorSend::~CConnectorSend()
{
    stop();
}

void CConnectorSend::process(Bytes packet)
{
    const int server = PacketView(packet).serverNo();
    if (auto connection = m_find(server)) {
        if (connection->sendPacket(packet) == CTCPClient::SendResult::Sent)
            m_mark(server);
        else
            Trace("[ERROR] SEND PACKET !! [%d]", errno);
    } else {
        Trace("[ERROR] CConnectorSend not found server [%d]", server);
    }
}

} // namespace comproc
