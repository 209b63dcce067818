#pragma once
// Broker modules: the libraries that serve the servers numbered 900 and
// above. CSecurity is one loaded module, CSecurityMap the module map of the
// process: it loads a module at the first login that lists its server,
// forwards the clients' requests, subscriptions and unsubscriptions to it,
// and puts what the module answers into the request and subscription tables,
// telling the client windows with WM_COMM_MODULE_REPLY and
// WM_COMM_MODULE_PUSH. The notices carry no data.
//
// A module answers on threads of its own through the process's single
// callback object. When the map goes, the callback object lets go of it
// first and waits for the callbacks that are running; later ones are
// ignored. No export is called then, and the libraries stay mapped, since a
// module's threads may still be running their code.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <platform/lib.h>

#include "BrokerModule.h"
#include "ClientProtocol.h"
#include "LoginInfo.h"
#include "PacketTables.h"
#include "Protocol.h"

namespace comproc {

// One loaded module: its server number, library and entry points (each may
// be absent but RegCallBack).
struct CSecurity {
    int server = 0;
    std::string name;  // the library as the server list named it
    platform::lib::Library library;
    KivLoginFn* Login = nullptr;
    KivLogoutFn* Logout = nullptr;
    KivStartFn* Start = nullptr;
    KivRequestFn* Rq = nullptr;
    KivRequestFn* Sb = nullptr;
    KivRequestFn* Sbc = nullptr;
    KivRegCallBackFn* RegCallBack = nullptr;
};

// What the callback object hands on: the module map of the running process.
class IModuleSink {
public:
    virtual ~IModuleSink() = default;
    virtual void moduleReply(int requestKey, int resultCode, const char* message, int length, const char* data) = 0;
    virtual void modulePush(const char* trId, const char* subject, int length, const char* data) = 0;
};

class CSecurityMap : public IModuleSink {
public:
    // Largest data of a module push.
    static constexpr int MaxPushData = 65536;

    CSecurityMap(CPacketTables& tables, IClientWindows& clients);
    ~CSecurityMap() override;

    // The folder the libraries are loaded from: the program's own, unless set.
    void setFolder(std::filesystem::path folder) { m_folder = std::move(folder); }

    // Loads the module of a server from the library the server list names:
    // only a bare file name, found in the folder. 0 or more on success (a
    // module already loaded for the number is used again), -1 on failure.
    int Load(int server, const std::string& library);
    // The module's login with the login record's texts; 0 on success, -1.
    int Login(int server, const CLoginInfo& login);
    // A client's packet for a module server: Rq, Sb or Sbc by its SvcType.
    void Forward(const Packet& packet);
    // Lets go of every module (see above); the map is empty afterwards.
    void FreeAll();

    bool isLoaded(int server) const;

    // IModuleSink, on the module's threads.
    void moduleReply(int requestKey, int resultCode, const char* message, int length, const char* data) override;
    void modulePush(const char* trId, const char* subject, int length, const char* data) override;

private:
    std::shared_ptr<CSecurity> find(int server) const;

    CPacketTables& m_tables;
    IClientWindows& m_clients;
    std::filesystem::path m_folder;
    mutable std::mutex m_mapLock;
    std::map<int, std::shared_ptr<CSecurity>> m_modules;
    bool m_attached = false;
};

} // namespace comproc
