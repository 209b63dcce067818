#pragma once
// The communication process assembled: the tables, the client protocol, the
// server side and the login, with the main window's message handling. The
// window itself (a platform window in the program, a stand-in in tests) and
// the timer live outside; they call windowProc() and tick().
#include <functional>
#include <memory>

#include "ClientProtocol.h"
#include "Login.h"
#include "LoginInfo.h"
#include "PacketTables.h"
#include "ProcessWindow.h"
#include "Security.h"
#include "ServerMgr.h"

namespace comproc {

struct ProcessHooks {
    std::function<void()> startTimer;
    std::function<void()> stopTimer;
    std::function<std::string(std::string_view)> toWireText;
    std::function<bool()> askForcedLogin;
    // Packets for servers numbered 900 and above; the process's broker
    // modules when unset.
    std::function<void(Packet)> moduleRoute;
};

class CComProcess {
public:
    // Seconds without traffic after which a server gets the heartbeat.
    static constexpr int HeartbeatIdle = 5;
    // Seconds a server may owe a byte back for a request or subscription
    // before it is taken as lost.
    static constexpr int AnswerWait = 15;

    // Replies, pushes and status notices are queued for the client windows
    // through `clients` (a CClientOutbox in the program).
    CComProcess(CConfig config, IClientWindows& clients, IProcessWindow& window, ProcessHooks hooks = {});
    ~CComProcess();

    // Starts the receive and send tasks.
    int Initialize();

    // The main window's handling of WM_COPYDATA, WM_COMM_CONTROL and the
    // process's own WM_COMM_STATUS; 0 for anything else.
    std::intptr_t windowProc(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam,
                             std::uintptr_t dwData = 0, Bytes data = {});

    // One second of the heartbeat timer: TRN99999 to every logged-in server
    // numbered 202-899 that has been idle for a multiple of five seconds.
    // A server that has owed a byte back for AnswerWait seconds is taken as
    // lost (its connection is logged in again); a quiet one that owes
    // nothing stays up, however long (the heartbeat has no answer).
    void tick();
    static Packet heartbeatPacket(int server);

    CPacketTables& tables() { return m_tables; }
    CLoginInfo& info() { return m_info; }
    CClientProtocol& protocol() { return m_protocol; }
    CServerMap& servers() { return m_servers; }
    CLogin& login() { return m_login; }
    CSecurityMap& modules() { return m_modules; }

private:
    IProcessWindow& m_window;
    ProcessHooks m_hooks;
    CPacketTables m_tables;
    CLoginInfo m_info;
    CClientProtocol m_protocol;
    CSecurityMap m_modules;
    CServerMap m_servers;
    CLogin m_login;
};

} // namespace comproc
