/*
 * Builds the communication process from its parts and connects them with callbacks that capture
 * this. Client requests go from the protocol to the server map. Received packets go from the
 * server map back to the protocol and the login. Packets for module servers go to the broker
 * modules unless a hook replaces that route. Members are built in declaration order, so m_hooks
 * and m_tables exist before the parts that take them. The lambdas that name m_servers and m_login
 * are handed over before those members are built, so nothing may call them during construction.
 */
#include "ComProcess.h"

#include "Trace.h"

namespace comproc {

namespace {

// Keeps a given route. Otherwise it forwards to the broker modules, capturing `modules` by
// reference, so the map must outlive the returned function.
std::function<void(Packet)> moduleRoute(std::function<void(Packet)> given, CSecurityMap& modules)
{
    if (given)
        return given;
    return [&modules](Packet packet) { modules.Forward(packet); };
}

} // namespace

CComProcess::CComProcess(CConfig config, IClientWindows& clients, IProcessWindow& window, ProcessHooks hooks)
    : m_window(window),
      m_hooks(std::move(hooks)),
      m_protocol(m_tables, clients,
                 SessionHooks{
                     [this](Packet packet) { m_servers.route(std::move(packet)); },
                     [this](const LoginBlock& block) { return m_login.Login(block); },
                     [this](int server) { m_login.Logout(server); },
                     [this] {
                         // The quit hook stops the timer first, so no tick queues a heartbeat
                         // while the login drains the send queue and closes every connection.
                         if (m_hooks.stopTimer)
                             m_hooks.stopTimer();
                         m_login.Shutdown();
                         m_window.post(WM_COMM_QUIT, 0, 0);
                     },
                     [this] {
                         if (m_hooks.startTimer)
                             m_hooks.startTimer();
                     },
                     m_hooks.toWireText,
                 }),
      m_modules(m_tables, clients),
      m_servers(m_info, window,
                RecvRoutes{
                    {},
                    [this](Bytes packet) { m_protocol.deliverReply(packet); },
                    [this](Bytes packet) { m_protocol.deliverPush(packet); },
                    [this](Bytes packet) { m_login.AnnouncementAnswer(packet); },
                    [this](Bytes packet) { m_login.DisconnectNotice(packet); },
                    [this](int) { m_window.send(WM_COMM_STATUS, CLogin::ReasonReloginAll, 0); },
                },
                moduleRoute(m_hooks.moduleRoute, m_modules)),
      m_login(m_info, m_servers, m_protocol, window)
{
    // Module hooks are set only here, once m_modules exists. A load counts as success for any
    // non-negative result; a module login counts only for 0.
    m_login.setModuleHooks(ModuleHooks{
        [this](int server, const std::string& library) { return m_modules.Load(server, library) >= 0; },
        [this](int server, const CLoginInfo& login) { return m_modules.Login(server, login) == 0; },
    });
    // The config is moved in after the parts are built. They hold m_info by reference, and the
    // login reads the config from it.
    m_info.config = std::move(config);
    if (m_hooks.askForcedLogin)
        m_login.setAskForcedLogin(m_hooks.askForcedLogin);
}

CComProcess::~CComProcess()
{
    // Connections are finalized before the broker modules are freed.
    m_servers.Finalize();
    m_modules.FreeAll();
}

int CComProcess::Initialize()
{
    return m_servers.Initialize();
}

std::intptr_t CComProcess::windowProc(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam,
                                      std::uintptr_t dwData, Bytes data)
{
    switch (msg) {
    case WM_COPYDATA:
        return m_protocol.onCopyData(wParam, dwData, data);
    case WM_COMM_CONTROL:
        return m_protocol.onControl(wParam, lParam);
    case WM_COMM_STATUS:
        m_login.OnOwnStatus(wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

Packet CComProcess::heartbeatPacket(int server)
{
    // The heartbeat is RequestSize + 24 bytes with DataLength 24 and blank data. The send task
    // does not count HeartbeatTrId as owing an answer.
    Packet packet = blankPacket(hdr::RequestSize + 24);
    setDataLength(packet, 24);
    setSvcType(packet, SVC_REQUEST);
    setTrId(packet, HeartbeatTrId);
    setServerNo(packet, server);
    return packet;
}

void CComProcess::tick()
{
    // Idle servers get a heartbeat. A server that has owed an answer for AnswerWait seconds is
    // reported as lost, and the login relogs it only when it is logged in or already relogging.
    for (const int server : m_info.tickIdle())
        m_servers.route(heartbeatPacket(server));
    for (const int server : m_info.tickOwed(AnswerWait)) {
        Trace("SERVER NOT ANSWERING [%d] [%d]", server, AnswerWait);
        m_login.OnOwnStatus(CLogin::ReasonLost, server);
    }
}

} // namespace comproc
