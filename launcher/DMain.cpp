#include "DMain.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

#include <platform/file.h>
#include <platform/fs.h>
#include <platform/ini.h>
#include <platform/kobj.h>
#include <platform/proc.h>
#include <platform/text.h>

#include "UMain.h"
#include "UVersion.h"

extern "C" void LOG(const char* line);

namespace {

constexpr const char* ConfigFile = "QZSERVER.INF";
constexpr const char* SettingsFile = "ZELSETUP.INF";
constexpr const char* SecretService = "ZUBLogin";

// OVKTS record: where the names and the login values go.
constexpr std::size_t OvktsStartEvent = 16;
constexpr std::size_t OvktsGroup = 384;
constexpr std::size_t OvktsUser = 408;
constexpr std::size_t OvktsUserSize = 32;
constexpr std::size_t OvktsSecrets = 440; // password and certificate password: kept zero
constexpr std::size_t OvktsSecretsSize = 46;

// The value's bytes in a blank-padded field, cut after the last whole
// code-page-949 character that fits.
template <std::size_t N>
void putField(std::array<char, N>& field, std::string_view bytes)
{
    field.fill(' ');
    const std::size_t n = platform::text::cp949Boundary(bytes, N);
    std::memcpy(field.data(), bytes.data(), n);
}

void putBytes(std::byte* at, std::span<const char> field) { std::memcpy(at, field.data(), field.size()); }

bool iniBool(const std::filesystem::path& file, std::string_view key)
{
    return platform::ini::getInteger(file, "MAIN", key, 0) != 0;
}

std::string ownExeName()
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
}

} // namespace

// ---------------------------------------------------------------------------
// Configuration record

TLoginConfig TLoginConfig::Read(const std::filesystem::path& folder)
{
    TLoginConfig c;
    c.ExeDir = folder;
    const std::filesystem::path file = platform::fs::resolve(folder, ConfigFile);
    std::error_code ec;
    const std::optional<std::string> bytes = platform::fs::readFile(file, ec);
    const platform::ini::IniFile ini(bytes.value_or(std::string()));
    auto get = [&](std::string_view key, std::string_view def) { return ini.getString("MAIN", key, def); };
    // The launcher cannot start without the names of its own program and
    // of the main program: a file or key missing is told before it ends.
    const std::string keys = "[MAIN] LOGIN_PROGRAM, MAIN_PROGRAM";
    if (!bytes && ec == std::errc::no_such_file_or_directory) {
        c.Problem = "설정 파일이 없습니다.\r" + file.string() + "\r" + keys + " 값을 읽을 수 없어 종료합니다.";
    } else if (!bytes) {
        c.Problem = "설정 파일을 읽을 수 없습니다: " + platform::file::causeText(ec, platform::file::Access::Read) +
                    "\r" + file.string() + "\r" + keys + " 값을 읽을 수 없어 종료합니다.";
    } else {
        std::string missing;
        for (const char* key : {"LOGIN_PROGRAM", "MAIN_PROGRAM"})
            if (platform::text::trimField(ini.getString("MAIN", key, "")).empty())
                missing += (missing.empty() ? "" : ", ") + std::string(key);
        if (!missing.empty())
            c.Problem = "설정 파일에 [MAIN] " + missing + " 값이 없습니다.\r" + file.string() + "\r프로그램을 종료합니다.";
    }
    c.ShareName = platform::text::trimField(get("SHARE_NAME", "KIVTS"));
    putField(c.StartEvent, c.StartEventName());
    putField(c.RunMutex, c.RunMutexName());
    putField(c.SystemName, get("SYSTEM_NAME", "QZTS"));
    putField(c.ResourceFile, get("RESOURCE_FILE", "QZRES.dll"));
    putField(c.MainProgram, get("MAIN_PROGRAM", "QZTS.exe"));
    putField(c.LoginProgram, get("LOGIN_PROGRAM", "QZLogin.exe"));
    putField(c.UpdateProgram, get("UPDATE_PROGRAM", "QZUpdate.exe"));
    putField(c.ComProgram, get("COM_PROGRAM", "QZCOM.exe"));
    putField(c.SetupFile, get("SETUP_FILE", "QZTS.INF"));
    putField(c.Reserv1, get("RESERV1", ""));
    putField(c.GroupID, get("GROUP_ID", "21"));
    return c;
}

std::string TLoginConfig::Value(std::span<const char> field)
{
    return platform::text::trimField(std::string_view(field.data(), field.size()));
}

void RunProcessCleaner(const TLoginConfig& Config, const TKillProcess& Kill)
{
    const std::string com = TLoginConfig::Value(Config.ComProgram) + ".exe";
    Kill(com);
    SendToLogViewer("CLEAR PROCESS 1>>" + com);
    const std::string main = TLoginConfig::Value(Config.MainProgram);
    Kill(main);
    SendToLogViewer("CLEAR PROCESS 2>>" + main);
}

void LogToLibrary(std::string_view Text)
{
    const std::string line = platform::text::utf8ToCp949(Text);
    LOG(line.c_str());
}

// ---------------------------------------------------------------------------
// Data module

TdmMain::TdmMain(const TLoginConfig& Config, TLauncherHooks Hooks, QObject* parent)
    : TKivDataModule(parent), sm_Global(this), FConfig(Config), FHooks(std::move(Hooks))
{
    if (!FHooks.KillProcess)
        FHooks.KillProcess = [](std::string_view name) { KillProcessByName(name); };
    if (!FHooks.Secrets)
        FHooks.Secrets = MakeKeychainStore(SecretService);
    if (!FHooks.VersionCheck)
        FHooks.VersionCheck = [this](const std::string& GroupID, const std::string& UserID) {
            return RunVersionForm(GroupID, UserID);
        };
    if (!FHooks.Terminate)
        FHooks.Terminate = [] { QCoreApplication::exit(0); };
    if (FHooks.ExeName.empty())
        FHooks.ExeName = ownExeName();

    sm_Global.ModeAccess = akWriter;
    sm_Global.ModeShareKey = skFile;
    sm_Global.ShareName = "KIVSHARE";
    sm_Global.ShareFile = ConfigFile;
    sm_Global.ShareSize = 3145728;
    sm_Global.AutoActive = false;
    tm_Start.setInterval(500);
    tm_Start.setSingleShot(true);
    QObject::connect(&tm_Start, &QTimer::timeout, this, [this] { RunMain(); });

    OnCreate = [this](QObject*) { DataModuleCreate(); };
    DoCreate();
}

TdmMain::~TdmMain() { DoDestroy(); }

void TdmMain::ClearProcess() { RunProcessCleaner(FConfig, FHooks.KillProcess); }

void TdmMain::DataModuleCreate()
{
    // Every start ends a communication process and main program still
    // running from before.
    ClearProcess();
    fPath = FConfig.ExeDir.string();
    sm_Global.SetPath(fPath);
    if (!sm_Global.Initialize())
        return;
    sm_Global.AddTable("OVKTS", 1376, 1);
    sm_Global.AddTable("CONFIG", 656, 1);
    sm_Global.AddTable("ACCNT", 7908, 1);
    sm_Global.AddTable("FUTCODE", 912, 1);
    sm_Global.AddTable("OPTCODE", 85816, 1);
    fGlobalInfo = sm_Global.GetSharePtr("OVKTS");
    if (fGlobalInfo)
        LoadInfo();
}

std::string TdmMain::SecretKey(std::string_view what) const
{
    return FConfig.ShareName + "/" + fUserID + "/" + std::string(what);
}

void TdmMain::LoadInfo()
{
    std::byte* at = fGlobalInfo + OvktsStartEvent;
    for (const TLoginConfig::Field* f : {&FConfig.StartEvent, &FConfig.RunMutex, &FConfig.SystemName,
                                         &FConfig.ResourceFile, &FConfig.MainProgram, &FConfig.LoginProgram,
                                         &FConfig.UpdateProgram}) {
        putBytes(at, *f);
        at += f->size();
    }
    // SETUP_FILE at 256, after 30 bytes left free.
    putBytes(fGlobalInfo + 256, FConfig.SetupFile);

    const std::filesystem::path file = platform::fs::resolve(fPath, SettingsFile);
    fSaveUserID = iniBool(file, "SAVE_USER");
    fGroupID = TLoginConfig::Value(FConfig.GroupID);
    // The user id is no secret: it names the remembered passwords as well.
    const std::string lastUser = platform::ini::getText(file, "MAIN", "USER_ID", "");
    fUserID = lastUser;
    FSavePassWd = iniBool(file, "SAVE_PASSWD");
    const std::string legacyPassWd = platform::ini::getText(file, "MAIN", "PASSWD", "");
    const std::string legacyPrivate = platform::ini::getText(file, "MAIN", "PRIVATE", "");
    if (FSavePassWd) {
        if (!legacyPassWd.empty() || !legacyPrivate.empty()) {
            // Passwords an older launcher left in the file move to the
            // secret store once.
            fPassWd = legacyPassWd;
            fPrivateKey = legacyPrivate;
            FHooks.Secrets->Write(SecretKey("PASSWD"), fPassWd);
            FHooks.Secrets->Write(SecretKey("PRIVATE"), fPrivateKey);
        } else {
            fPassWd = FHooks.Secrets->Read(SecretKey("PASSWD")).value_or("");
            fPrivateKey = FHooks.Secrets->Read(SecretKey("PRIVATE")).value_or("");
        }
    }
    if (!legacyPassWd.empty() || !legacyPrivate.empty()) {
        platform::ini::writeString(file, "MAIN", "PASSWD", "");
        platform::ini::writeString(file, "MAIN", "PRIVATE", "");
    }
    if (!fSaveUserID)
        fUserID.clear();
}

void TdmMain::SaveInfo()
{
    const std::filesystem::path file = platform::fs::resolve(fPath, SettingsFile);
    platform::ini::writeString(file, "MAIN", "SAVE_USER", fSaveUserID ? "1" : "0");
    platform::ini::writeString(file, "MAIN", "USER_ID", fUserID);
    platform::ini::writeString(file, "MAIN", "SAVE_PASSWD", FSavePassWd ? "1" : "0");
    // The passwords never go into the file; remembered ones go to the
    // desktop's secret store.
    platform::ini::writeString(file, "MAIN", "PASSWD", "");
    platform::ini::writeString(file, "MAIN", "PRIVATE", "");
    if (FSavePassWd) {
        FHooks.Secrets->Write(SecretKey("PASSWD"), fPassWd);
        FHooks.Secrets->Write(SecretKey("PRIVATE"), fPrivateKey);
    } else {
        FHooks.Secrets->Remove(SecretKey("PASSWD"));
        FHooks.Secrets->Remove(SecretKey("PRIVATE"));
    }
    if (!fGlobalInfo)
        return;
    auto* group = reinterpret_cast<char*>(fGlobalInfo + OvktsGroup);
    platform::text::fillFixed(std::span<char>(group, 4), fGroupID);
    auto* user = reinterpret_cast<char*>(fGlobalInfo + OvktsUser);
    platform::text::fillFixed(std::span<char>(user, OvktsUserSize), fUserID);
    std::memset(fGlobalInfo + OvktsSecrets, 0, OvktsSecretsSize);
}

void TdmMain::RunVersion()
{
    if (!FfmMain)
        return;
    if (!Ready()) {
        // Without the shared block there is no version check: the login
        // form stays and says why.
        FfmMain->RecvMsg(QString(TfrmMain::SharedBlockError));
        return;
    }
    if (FVersionState != TVersionState::Idle)
        return;
    FVersionState = TVersionState::Running;
    FVersionError.clear();
    LogToLibrary("VER START !!");
    const TVersionResult result = FHooks.VersionCheck(fGroupID, fUserID);
    SendToLogViewer("VER CLOSE 4444 !!");
    if (!FfmMain)
        return;
    if (result == TVersionResult::NotDone) {
        // The login form says why and lets the user log in again.
        FVersionState = TVersionState::Idle;
        FfmMain->VersionFailed(FVersionError.empty() ? QString(TfrmMain::CheckError)
                                                     : QString::fromStdString(FVersionError));
        return;
    }
    FVersionState = TVersionState::Done;
    if (result == TVersionResult::DoneRestart) {
        RunUpdate();
        return;
    }
    FfmMain->ShowStarting();
    tm_Start.start();
}

TVersionResult TdmMain::RunVersionForm(const std::string& GroupID, const std::string& UserID)
{
    TfrmVersion form(FConfig.ExeDir, TLoginConfig::Value(FConfig.LoginProgram),
                     TLoginConfig::Value(FConfig.MainProgram), MakeComMgrLink(), FfmMain);
    form.FGroupID = GroupID;
    form.FUserID = UserID;
    form.ReplyTimeout = FHooks.VersionReplyWait;
    form.Programs.push_back(TLoginConfig::Value(FConfig.UpdateProgram));
    form.Programs.push_back(TLoginConfig::Value(FConfig.ComProgram));
    form.exec();
    if (!form.FResult) {
        FVersionError = form.FError;
        return TVersionResult::NotDone;
    }
    return form.fReset ? TVersionResult::DoneRestart : TVersionResult::Done;
}

void TdmMain::RunUpdate()
{
    if (FfmMain)
        FfmMain->ComMgr.ServerClose();
    // Twice on purpose: each run ends at most one process of each name
    // (KillProcessByName ends one per call), so the second run ends a second
    // copy left running before the update replaces their files.
    ClearProcess();
    ClearProcess();
    // The processes get half a second to go; the form stays responsive.
    QTimer::singleShot(500, this, [this] { StartUpdate(); });
}

void TdmMain::StartUpdate()
{
    const platform::proc::Started started =
        StartInstalledProgram(platform::fs::resolve(fPath, "Temp"), TLoginConfig::Value(FConfig.UpdateProgram));
    if (started.error) {
        // The communication process is gone: the user may log in again,
        // which starts a new one.
        SendToLogViewer("UPDATE START FAILED >> " + started.error.message());
        FVersionState = TVersionState::Idle;
        if (FfmMain)
            FfmMain->VersionFailed(QString(TfrmMain::UpdateError));
        return;
    }
    // Closing the form frees this data module.
    const std::function<void()> terminate = FHooks.Terminate;
    if (FfmMain)
        FfmMain->close();
    terminate();
}

void TdmMain::RunMain()
{
    namespace kobj = platform::kobj;
    kobj::Event started = kobj::Event::create(FConfig.StartEventName(), kobj::Event::Reset::Manual, false);
    // Always the program of the installation folder, never one found on a
    // search path.
    const platform::proc::Started run =
        StartInstalledProgram(fPath, TLoginConfig::Value(FConfig.MainProgram), {"999"}, fPath);
    if (!run.error) {
        FMainKey = run.key;
        if (started && started.wait(FHooks.MainWait) == kobj::WaitResult::Signalled)
            LogToLibrary("SUCESS MAIN START !");
        else
            LogToLibrary("ZUB를 실행시 에러가 발생했습니다.");
    } else {
        LogToLibrary("ZUB 실행시 에러가 발생했습니다.");
    }
    started.close();
    // The launcher ends without its form's close handling, so the
    // communication process keeps its connections for the main program.
    FHooks.Terminate();
}
