#include "ConnectorSend.h"

#include <cerrno>

#include "TCPClient.h"
#include "Trace.h"

namespace comproc {

namespace {

// Requests and subscriptions wait for something back; the heartbeat has no
// answer, an unsubscription none either.
bool owesAnswer(const PacketView& view)
{
    return (view.svcType() == SVC_REQUEST && view.trId() != HeartbeatTrId) || view.svcType() == SVC_SUBSCRIBE;
}

} // namespace

CConnectorSend::CConnectorSend(FindConnection find, ClearedCount cleared, MarkActivity mark)
    : CPacketTask("ConnectorSend"), m_find(std::move(find)), m_cleared(std::move(cleared)), m_mark(std::move(mark))
{
}

CConnectorSend::~CConnectorSend()
{
    stop();
}

void CConnectorSend::process(Bytes packet)
{
    const PacketView view(packet);
    const int server = view.serverNo();
    if (auto connection = m_find(server)) {
        // The count is taken before the write: the server may answer before
        // this thread gets to the mark, and the receiving thread clears the
        // debt then; the mark sees the count moved and leaves no debt.
        const std::uint64_t clearedBefore = m_cleared(server);
        if (connection->sendPacket(packet) == CTCPClient::SendResult::Sent) {
            if (m_afterWrite)
                m_afterWrite(packet);
            m_mark(server, owesAnswer(view), clearedBefore);
        } else {
            Trace("[ERROR] SEND PACKET !! [%d]", errno);
        }
    } else {
        Trace("[ERROR] CConnectorSend not found server [%d]", server);
    }
}

} // namespace comproc
