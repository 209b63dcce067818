#include "ClientProtocol.h"

#include <ace/Guard_T.h>

#include <cstdlib>

#include "Trace.h"

namespace comproc {

namespace {

const char* const StatusTrId = "00000000";
const char* const StatusSubject = "STATUS";

} // namespace

CClientProtocol::CClientProtocol(CPacketTables& tables, IClientWindows& clients, SessionHooks hooks)
    : m_tables(tables), m_clients(clients), m_hooks(std::move(hooks))
{
}

void CClientProtocol::route(Packet packet)
{
    if (m_hooks.route)
        m_hooks.route(std::move(packet));
}

Packet CClientProtocol::statusPacket(Handle window, char svcType) const
{
    Packet packet = blankPacket(hdr::ReplySize);
    setDataLength(packet, static_cast<int>(hdr::ReplyExtra));
    setSvcType(packet, svcType);
    setServerNo(packet, SERVER_STATUS);
    setTrId(packet, StatusTrId);
    // "STATUS" followed by zero bytes up to the field's end.
    std::fill_n(packet.begin() + hdr::Subject, hdr::SubjectSize, 0);
    std::copy_n(StatusSubject, 6, packet.begin() + hdr::Subject);
    setSubjectFlag(packet, 'Y');
    setClientWindow(packet, window);
    return packet;
}

std::intptr_t CClientProtocol::onControl(std::intptr_t wParam, std::intptr_t lParam)
{
    const auto window = static_cast<Handle>(wParam);
    switch (lParam) {
    case 1:
    case 3: {
        Packet packet = statusPacket(window, SVC_SUBSCRIBE);
        const std::int32_t k = m_tables.subscribe(packet);
        if (k == 0)
            Trace("[ERROR] CLIENT START SB [HWND:%d] [SBKEY:%d]", window, m_statusKey.load());
        else
            m_statusKey = std::abs(k);
        break;
    }
    case 4:
        m_tables.unsubscribe(statusPacket(window, SVC_UNSUBSCRIBE));
        break;
    case 2:
        if (m_hooks.shutdown)
            m_hooks.shutdown();
        break;
    default:
        break;
    }
    return 0;
}

std::intptr_t CClientProtocol::onCopyData(std::intptr_t wParam, std::uintptr_t code, Bytes block)
{
    std::size_t minimum = 0;
    bool isPacket = false;
    switch (code) {
    case CD_REQUEST:
    case CD_SUBSCRIBE:
    case CD_UNSUBSCRIBE:
        minimum = hdr::RequestSize;
        isPacket = true;
        break;
    case CD_LOGIN:
        minimum = LoginBlockSize;
        break;
    case CD_LOGOUT:
        minimum = LogoutBlockSize;
        break;
    default:
        return 0;
    }
    // A short block would be read and written past its end, and a DataLength
    // that disagrees with the block would break the framing of the server
    // connection for every client: both are refused.
    bool refused = block.size() < minimum;
    if (!refused && isPacket) {
        const int dataLength = PacketView(block).dataLength();
        refused = dataLength < 0 || static_cast<std::size_t>(dataLength) != block.size() - hdr::RequestSize;
    }
    if (refused) {
        Trace("[ERROR] CLIENT BLOCK REFUSED [CODE:%d] [SIZE:%d] [HWND:%d]", static_cast<int>(code),
              static_cast<int>(block.size()), static_cast<int>(wParam));
        return 0;
    }

    Packet packet(block.begin(), block.end());
    if (code == CD_LOGIN || code == CD_LOGOUT)
        m_clients.replyMessage(0);
    else
        setClientWindow(packet, static_cast<Handle>(wParam));

    switch (code) {
    case CD_REQUEST:
        return onRequest(std::move(packet));
    case CD_SUBSCRIBE:
        return onSubscribe(std::move(packet));
    case CD_UNSUBSCRIBE:
        return onUnsubscribe(std::move(packet));
    case CD_LOGIN:
        return onLogin(packet);
    case CD_LOGOUT:
        return onLogout(packet);
    default:
        return 0;
    }
}

std::intptr_t CClientProtocol::onRequest(Packet packet)
{
    const std::int32_t serial = m_tables.addRequest(packet);
    m_clients.replyMessage(serial);
    route(std::move(packet));
    return serial;
}

std::intptr_t CClientProtocol::onSubscribe(Packet packet)
{
    PacketDataPtr joined;
    const std::int32_t k = m_tables.subscribe(packet, &joined);
    const std::int32_t answer = std::abs(k);
    m_clients.replyMessage(answer);
    if (k > 0) {
        route(std::move(packet));
    } else if (k < 0) {
        // A further subscriber gets the latest push at once, so it has a
        // value before the next one; nothing before the first push. Every
        // push put into the ring after the window joined is fanned out to it,
        // so the latest is sent only while no push has come since the join:
        // otherwise the window already has it (or a newer one). A broker
        // module's pushes are only announced, never sent.
        const Handle window = PacketView(packet).clientWindow();
        SubscriptionPtr subscription;
        if (PacketView(packet).serverNo() < SERVER_MODULE_FIRST)
            subscription = m_tables.findByKey(answer);
        if (subscription) {
            // A push that comes meanwhile is queued after this one.
            ACE_Guard<ACE_Thread_Mutex> order(subscription->deliveryLock());
            Packet latest;
            std::int64_t number = 0;
            if (subscription->pushRing().latest(latest, number) && number == joined->joinedAt())
                m_clients.queueCopyData(window, answer, CD_PUSH, latest);
        }
    }
    return answer;
}

std::intptr_t CClientProtocol::onUnsubscribe(Packet packet)
{
    const int result = m_tables.unsubscribe(packet);
    if (result == 1) {
        m_clients.replyMessage(1);
        route(std::move(packet));
        return 1;
    }
    // No such subscription, or subscribers remain: nothing goes to a server.
    return 0;
}

std::intptr_t CClientProtocol::onLogin(Bytes block)
{
    LoginBlock login;
    LoginBlock::parse(block, login);
    const int result = m_hooks.login ? m_hooks.login(login) : -1;
    if (result != 0 && m_hooks.startTimer)
        m_hooks.startTimer();
    return 0;
}

std::intptr_t CClientProtocol::onLogout(Bytes block)
{
    const int server = getInt32(block, 0);
    if (m_hooks.logout)
        m_hooks.logout(server);
    return 0;
}

void CClientProtocol::deliverReply(Bytes reply)
{
    const PacketView view(reply);
    // The answer to a heartbeat has done its work by coming: it is for no
    // client.
    if (view.hasHeader() && view.trId() == HeartbeatTrId)
        return;
    if (!view.hasReplyHeader()) {
        Trace("[ERROR] SHORT REPLY DROPPED [SIZE:%d] [TRID:%.8s]", static_cast<int>(reply.size()),
              view.hasHeader() ? view.trId().data() : "");
        return;
    }
    const std::int32_t serial = view.requestKey();
    Handle window = 0;
    if (auto entry = m_tables.findRequest(serial)) {
        window = entry->clientWindow();
    } else if (m_tables.isClientWindow(view.clientWindow())) {
        window = view.clientWindow();
    } else {
        Trace("[ERROR] REPLY FOR NO CLIENT [HWND:%d] [KEY:%d] [TRID:%.8s]", view.clientWindow(), serial,
              view.trId().data());
        return;
    }
    m_clients.queueCopyData(window, serial, CD_REPLY, reply);
    m_tables.dropRequest(serial);
}

void CClientProtocol::deliverPush(Bytes push)
{
    const PacketView view(push);
    const std::int32_t key = view.requestKey();
    SubscriptionPtr subscription = m_tables.findByKey(key);
    if (!subscription) {
        Trace("Not Found SB [SIZE:%d][TRID:%.8s][KEY:%d][%d][%d]", static_cast<int>(push.size()), view.trId().data(),
              key, view.clientWindow(), key);
        return;
    }
    // Queued in the ring's order, after the latest push handed to a window
    // that has just joined.
    ACE_Guard<ACE_Thread_Mutex> order(subscription->deliveryLock());
    const std::vector<Handle> windows = subscription->publish(push);
    if (view.subjectFlag() == 'Y')
        subscription->copyPushExtra(push);
    m_clients.queueCopyDataToAll(windows, subscription->key(), CD_PUSH, push);
}

void CClientProtocol::sendStatus(int server, int status)
{
    const std::int32_t key = m_statusKey.load();
    SubscriptionPtr subscription = m_tables.findByKey(key);
    if (!subscription) {
        Trace("[%d]STATUS KEY NOT FOUND!", key);
        return;
    }
    for (const Handle window : subscription->subscriberWindows())
        m_clients.queueMessage(window, WM_COMM_STATUS, server, status);
}

void CClientProtocol::sendStatusText(int server, int status, std::string_view text)
{
    const std::int32_t key = m_statusKey.load();
    SubscriptionPtr subscription = m_tables.findByKey(key);
    if (!subscription) {
        Trace("[%d]STATUS KEY를  찾을수 없습니다.", key);
        return;
    }
    const std::string wire = m_hooks.toWireText ? m_hooks.toWireText(text) : std::string(text);
    const Packet block = buildStatusBlock(server, status, wire);
    for (const Handle window : subscription->subscriberWindows())
        m_clients.queueCopyData(window, server, CD_STATUS, block);
}

void CClientProtocol::sendStatusWire(int server, int status, std::string_view wireText)
{
    wireText = wireText.substr(0, wireText.find('\0'));
    while (!wireText.empty() && wireText.back() == ' ')
        wireText.remove_suffix(1);
    const std::int32_t key = m_statusKey.load();
    SubscriptionPtr subscription = m_tables.findByKey(key);
    if (!subscription) {
        Trace("[%d]STATUS KEY를  찾을수 없습니다.", key);
        return;
    }
    const Packet block = buildStatusBlock(server, status, wireText);
    for (const Handle window : subscription->subscriberWindows())
        m_clients.queueCopyData(window, server, CD_STATUS, block);
}

void CClientProtocol::removeWindow(Handle window)
{
    for (Packet& packet : m_tables.removeWindow(window)) {
        const PacketView view(packet);
        // The status subscription lives in the process only.
        if (view.serverNo() == SERVER_STATUS)
            continue;
        Trace("CLIENT GONE SBC [HWND:%d] [SBKEY:%d] [%.8s]", window, view.requestKey(), view.trId().data());
        setSvcType(packet, SVC_UNSUBSCRIBE);
        setClientWindow(packet, window);
        route(std::move(packet));
    }
}

void CClientProtocol::resubscribe(int server)
{
    m_tables.resubscribeServer(server, [this](Packet packet) { route(std::move(packet)); });
}

} // namespace comproc
