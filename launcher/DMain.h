#pragma once
// The launcher's configuration record, its process cleaner, the outside
// logging library's entry, and the data module that owns the shared-memory
// block, the user settings and the steps after a login: the version check,
// the update hand-off and the start of the main program.

#include <QTimer>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <platform/runtime.h>

#include "UKivComponent.h"
#include "UKivShMem.h"
#include "USecretStore.h"

class TfrmMain;

// [MAIN] of QZSERVER.INF as fixed-width 8-bit fields, blank-padded and cut
// to their width, read once at start.
struct TLoginConfig {
    using Field = std::array<char, 30>;
    Field StartEvent{};    // "EVENT_" + SHARE_NAME
    Field RunMutex{};      // "MUTEX_" + SHARE_NAME
    Field SystemName{};
    Field ResourceFile{};
    Field MainProgram{};
    Field LoginProgram{};
    Field UpdateProgram{};
    Field ComProgram{};
    Field SetupFile{};
    Field Reserv1{};
    std::array<char, 4> GroupID{};
    std::string ShareName;        // the trimmed INI value, which names the objects
    std::filesystem::path ExeDir; // the folder the record was read from
    // Empty when the file was read and names both programs; else the
    // message, naming the file and the key, that ends the launcher.
    std::string Problem;

    static TLoginConfig Read(const std::filesystem::path& folder);

    // A field's text, trimmed.
    static std::string Value(std::span<const char> field);
    std::string StartEventName() const { return "EVENT_" + ShareName; }
    std::string RunMutexName() const { return "MUTEX_" + ShareName; }
};

// Ends a running program by name; the launcher's is KillProcessByName.
using TKillProcess = std::function<void(std::string_view Name)>;

// Ends the communication process and the main program, each traced.
void RunProcessCleaner(const TLoginConfig& Config, const TKillProcess& Kill);

// Hands one line to the outside logging library, as code page 949 text.
void LogToLibrary(std::string_view Text);

// What the version form answered.
enum class TVersionResult { NotDone, Done, DoneRestart };

// What the launcher takes from its surroundings; the defaults are those of
// the program, tests replace them.
struct TLauncherHooks {
    TKillProcess KillProcess;                   // default: KillProcessByName
    std::shared_ptr<TSecretStore> Secrets;      // default: the desktop's store
    // The version check after a login; default: the version form.
    std::function<TVersionResult(const std::string& GroupID, const std::string& UserID)> VersionCheck;
    std::function<void()> Terminate;            // ends the launcher; default: leave the event loop
    std::string ExeName;                        // default: the running program's file name
    std::chrono::milliseconds MainWait{10000};  // how long the main program has to answer
    std::chrono::milliseconds VersionReplyWait{20000}; // how long the version check waits for a reply
};

class TdmMain : public TKivDataModule {
public:
    TdmMain(const TLoginConfig& Config, TLauncherHooks Hooks, QObject* parent = nullptr);
    ~TdmMain() override;

    TfrmMain* FfmMain = nullptr;
    TKivShMem sm_Global;
    QTimer tm_Start;

    std::byte* fGlobalInfo = nullptr; // the "OVKTS" table
    bool fSaveUserID = false;
    bool FSavePassWd = false;
    std::string fPath;
    std::string fGroupID;
    std::string fUserID;
    std::string fPassWd;
    std::string fPrivateKey;

    const TLoginConfig& Config() const { return FConfig; }
    const TLauncherHooks& Hooks() const { return FHooks; }
    // The shared block and its tables are there (else no version check).
    bool Ready() const { return fGlobalInfo != nullptr; }
    // The main program once started.
    const platform::ProcessKey& MainProcess() const { return FMainKey; }

    void ClearProcess();
    void LoadInfo();
    void SaveInfo();
    // The version step after a login status 1. One check per login: a
    // status that comes while the check runs (a server logged in again) or
    // after it finished starts none.
    void RunVersion();
    // The version form, modal: the default version check.
    TVersionResult RunVersionForm(const std::string& GroupID, const std::string& UserID);
    // Closes the communication process and starts the update program half
    // a second later (from the event loop).
    void RunUpdate();
    void RunMain();

private:
    enum class TVersionState { Idle, Running, Done };

    void DataModuleCreate();
    std::string SecretKey(std::string_view what) const;
    void StartUpdate();

    TLoginConfig FConfig;
    TLauncherHooks FHooks;
    platform::ProcessKey FMainKey;
    TVersionState FVersionState = TVersionState::Idle;
    std::string FVersionError; // why the last check was not done
};
