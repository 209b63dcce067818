/*
 * Routes each packet that the server connections read to the callbacks given at construction,
 * chosen by service type and TR. It also tells the packet task which packets the reading thread
 * may route itself instead of leaving them to the task's threads.
 */
#include "ConnectorRecv.h"

#include "Trace.h"

namespace comproc {

namespace {

constexpr std::string_view AnnouncementTrId = "TRN99102";
constexpr std::string_view DisconnectTrId = "99999999";

} // namespace

CConnectorRecv::CConnectorRecv(RecvRoutes routes) : CPacketTask("ConnectorRecv"), m_routes(std::move(routes)) {}

CConnectorRecv::~CConnectorRecv()
{
    stop();
}

bool CConnectorRecv::handleNow(Bytes packet) const
{
    const PacketView view(packet);
    if (!view.hasHeader())
        return false;
    // Pushes qualify, and so do replies other than announcement answers, which go to the login. A
    // packet too short for a header never qualifies.
    return view.svcType() == SVC_PUSH || (view.svcType() == SVC_REPLY && view.trId() != AnnouncementTrId);
}

void CConnectorRecv::handle(Bytes packet)
{
    const PacketView view(packet);
    const int server = view.serverNo();
    // markActivity is optional; the process leaves it empty.
    if (m_routes.markActivity)
        m_routes.markActivity(server);
    switch (view.svcType()) {
    case SVC_REPLY:
        if (view.trId() == AnnouncementTrId) {
            m_routes.announcementAnswer(packet);
        } else {
            m_routes.reply(packet);
        }
        break;
    case SVC_PUSH:
        m_routes.push(packet);
        break;
    // Control packets carry announcement answers and disconnect notices; any other TR is only
    // traced.
    case SVC_CONTROL:
        // Announcement answers may come as control packets too.
        if (view.trId() == AnnouncementTrId) {
            m_routes.announcementAnswer(packet);
        } else if (view.trId() == DisconnectTrId) {
            m_routes.disconnectNotice(packet);
        } else {
            Trace("RECV CT MSG [%.8s] [%d]", view.trId().data(), server);
        }
        break;
    // An unknown service type triggers the request to log every server in again.
    default:
        Trace("RECV SVCTYPE ERROR PACKET SERVER>>[%d]", server);
        m_routes.unknownService(server);
        break;
    }
}

} // namespace comproc
