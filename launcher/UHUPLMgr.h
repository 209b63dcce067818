#pragma once
// The manager of the securities firm's module, a library outside the system
// in the installation folder: loads it, resolves its three entry points and
// runs its check; logs out and unloads it when the manager goes.

#include <QObject>

#include <string>

class TKivHUPLMgr : public QObject {
public:
    using TCheck = int(const char* lpID, const char* lpPassWd, const char* lpPrivate);
    using TLogin = int(const char* lpID, const char* lpPassWd, const char* lpPrivate);
    using TLogout = int();

    explicit TKivHUPLMgr(QObject* AOwner = nullptr);
    ~TKivHUPLMgr() override;

    // The folder that holds the module (the installation folder).
    std::string Folder;

    // Loads the module and runs its check; the answer is always false.
    bool Initialize();
    // Logs out when the module has a Logout, then unloads it.
    void UnInitialize();

    bool Loaded() const { return FHandle != nullptr; }

private:
    void* FHandle = nullptr;
    TLogin* FLogin = nullptr;
    TCheck* FCheck = nullptr;
    TLogout* FLogout = nullptr;
};
