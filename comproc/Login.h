#pragma once
// The login of the communication process: the exchange with the login
// server (TRN99101, with the forced login after the answer 9111), the server
// list, one connection per listed server with its announcement (TRN99102),
// the announcement answers, the disconnect notice, and the re-login of a
// lost server with the resubscription of its subscriptions.
#include <functional>
#include <string>
#include <vector>

#include "ClientProtocol.h"
#include "LoginInfo.h"
#include "Protocol.h"
#include "ServerMgr.h"

namespace comproc {

class IProcessWindow;

// Broker modules (servers numbered 900 and above), as the login uses them.
struct ModuleHooks {
    // Loads the module named by the server list's address field; false on failure.
    std::function<bool(int server, const std::string& library)> load;
    // The module's login; false on failure.
    std::function<bool(int server, const CLoginInfo& login)> login;
};

// What a login answer lists: the login code and key the announcements carry
// and one entry per server (its address also unpadded). The count the
// answer gives is cut to what the table holds and to the records the answer
// carries (the excess traced); no entry when none is left or the answer has
// no result fields.
struct ServerList {
    std::string loginCode;
    std::string loginKey;
    std::vector<CServerEntry> entries;
    std::vector<std::string> addresses;
};
ServerList parseServerList(Bytes answer);

class CLogin {
public:
    CLogin(CLoginInfo& info, CServerMap& servers, CClientProtocol& protocol, IProcessWindow& window);

    // The forced-login question ("이미접속중입니다. 강제 접속하시겠습니까?"):
    // true for Yes. Without it the answer is No.
    void setAskForcedLogin(std::function<bool()> ask) { m_ask = std::move(ask); }
    void setModuleHooks(ModuleHooks hooks) { m_modules = std::move(hooks); }
    // Read time-out of the login answer, seconds.
    void setAnswerTimeout(int seconds) { m_answerTimeout = seconds; }

    // -1 refused or failed, 0 stopped by the server's answer or the user,
    // 1 done. Runs on the window thread.
    int Login(const LoginBlock& block);
    // CD_LOGOUT: 0 closes every server, n that server.
    void Logout(int server);
    // Shut-down: the overall state becomes closed and every connection closes.
    void Shutdown();

    // Receive task: the answer to a server's announcement, a disconnect notice.
    void AnnouncementAnswer(Bytes packet);
    void DisconnectNotice(Bytes packet);

    // The process's own WM_COMM_STATUS (wParam reason, lParam server).
    void OnOwnStatus(std::intptr_t reason, std::intptr_t server);

    // The TRN99101 packet (mode 'C' or 'F') and the TRN99102 announcement of
    // a server, from the stored credentials.
    Packet loginPacket(char mode) const;
    Packet announcement(int server) const;

    // Reasons of the process's own WM_COMM_STATUS.
    static constexpr int ReasonLost = 0;
    static constexpr int ReasonReloginDone = 5;
    static constexpr int ReasonReloginAll = 6;
    static constexpr int ReasonDisconnect = 9;

private:
    int fail(std::string_view text, int result);
    void Relogin(int server);
    void startRelogin(int server);

    CLoginInfo& m_info;
    CServerMap& m_servers;
    CClientProtocol& m_protocol;
    IProcessWindow& m_window;
    std::function<bool()> m_ask;
    ModuleHooks m_modules;
    int m_answerTimeout = 10;
};

} // namespace comproc
