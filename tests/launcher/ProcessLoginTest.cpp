// The launcher against the real communication process and the stand-in
// servers: the login form driven offscreen (success, wrong password, the
// forced-login question), the start of a stand-in main program with the
// handshake, no secret left in any file, and the program ZUBLogin itself as
// a single instance.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include <platform/kobj.h>
#include <platform/proc.h>
#include <platform/runtime.h>
#include <platform/text.h>
#include <platform/window.h>

#include "LauncherTestEnv.h"
#include "MarketData.h"
#include "StandIn.h"
#include "UKivMaster.h"
#include "UVersion.h"
#include "VersionServer.h"
#include "UMain.h"
#include "test_env.h"

using namespace launchertest;
using kivservers::DataServer;
using kivservers::LoginServer;

namespace {

constexpr auto kLimit = 60s; // sanitised programs start slowly on a loaded machine

const char* const UserId = "trader01";
const char* const PassWd = "pw-7Kq2x";
const char* const Cert = "cert-M9v4Tz";

void link(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code ec;
    std::filesystem::create_hard_link(from, to, ec);
    if (ec)
        std::filesystem::copy_file(from, to, ec);
    ASSERT_FALSE(ec) << ec.message() << " " << from;
}

// Every regular file under the folder holding the bytes.
std::vector<std::filesystem::path> filesHolding(const std::filesystem::path& folder, const std::string& bytes)
{
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && readAll(it->path()).find(bytes) != std::string::npos)
            found.push_back(it->path());
    }
    return found;
}

void endProcess(pid_t pid)
{
    if (pid > 0)
        kill(pid, SIGKILL);
}

// An installation of its own: the communication process and a stand-in
// main program (hard-linked from the build), a QZSERVER.INF naming the
// stand-in servers of this test process. Every process started is ended by
// its pid.
class ProcessLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        share = "PL" + std::to_string(getpid());
        link(std::filesystem::path(KIV_BIN_DIR) / "KIVCOM", folder.path() / "KIVCOM");
        link(FAKE_MAIN, folder.path() / "S9140");
        setenv("LD_LIBRARY_PATH", KIV_BIN_DIR, 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("KIV_COM_TICK_MS", "50", 1);
        setenv("KIV_MESSAGEBOX", "yes", 1);
        setenv("KIV_MESSAGEBOX_LOG", (folder.path() / "boxes.log").c_str(), 1);

        for (auto* server : {&s201, &s301})
            ASSERT_TRUE(server->start());
        settings.servers = {{201, "127.0.0.1", s201.port()}, {301, "127.0.0.1", s301.port()}};
        settings.account = LoginServer::Account{UserId, PassWd, Cert};
        login.configure(settings);
        ASSERT_TRUE(login.start());
        folder.write("QZSERVER.INF", "[SERVER]\r\nSERVER_IP=127.0.0.1\r\nSERVER_PORT=" +
                                         std::to_string(login.port()) +
                                         "\r\nWAIT_TIME=5\r\nTHREAD_RECV=2\r\nTHREAD_SEND=2\r\n[MAIN]\r\n"
                                         "SHARE_NAME=" + share + "\r\nGROUP_ID=21\r\nCOM_PROGRAM=KIVCOM\r\n"
                                         "SYSTEM_NAME=KIVTS\r\nMAIN_PROGRAM=S9140\r\nLOGIN_PROGRAM=ZUBLogin\r\n");
        secrets = std::make_shared<MemorySecretStore>();
    }
    void TearDown() override
    {
        form.reset();
        for (pid_t pid : started)
            endProcess(pid);
        // Programs the launcher started from this installation (an update
        // program) end with the test.
        for (const auto& process : platform::proc::list())
            if (process.exe.string().starts_with(folder.path().string() + "/"))
                endProcess(process.key.pid);
        login.stop();
    }

    TLauncherHooks hooks()
    {
        TLauncherHooks h;
        // The cleaner would end the user's other communication processes:
        // here it only notes the names.
        h.KillProcess = [this](std::string_view name) { killed.emplace_back(name); };
        h.Secrets = secrets;
        h.ExeName = exeName;
        h.Terminate = [this] { ++terminated; };
        h.MainWait = 20s;
        h.VersionReplyWait = replyWait;
        // The version form runs where a test serves files on server 201;
        // elsewhere server 201 only echoes and the check is skipped.
        if (!realVersionCheck)
            h.VersionCheck = [](const std::string&, const std::string&) { return TVersionResult::Done; };
        return h;
    }

    // The communication process the form talks to now (a login after a
    // failed check starts a new one), to be ended with the test.
    void noteCom()
    {
        const pid_t pid = platform::windowProcessId(form->ComMgr.ComWindow());
        if (pid > 0 && std::find(started.begin(), started.end(), pid) == started.end())
            started.push_back(pid);
    }

    // The form shown and registered with its communication process.
    void showForm()
    {
        form = std::make_unique<TfrmMain>(TLoginConfig::Read(folder.path()), hooks());
        form->show();
        ASSERT_TRUE(eventually([&] { return form->ComMgr.ServerActive(); }, kLimit));
        comPid = platform::windowProcessId(form->ComMgr.ComWindow());
        ASSERT_GT(comPid, 0);
        started.push_back(comPid);
    }

    void enter(const std::string& user, const std::string& passWd, const std::string& cert, bool remember)
    {
        form->edt_UserID.setText(QString::fromStdString(user));
        form->edt_PassWd.setText(QString::fromStdString(passWd));
        form->edt_PrivateKey.setText(QString::fromStdString(cert));
        // As the user does: a click copies the box into the data module.
        for (QCheckBox* box : {&form->cb_SaveUser, &form->cb_SavePassWd})
            if (box->isChecked() != remember)
                box->click();
        form->btn_Connect.click();
    }

    TempFolder folder;
    std::string share;
    DataServer s201{201};
    DataServer s301{301};
    LoginServer login;
    LoginServer::Settings settings;
    std::shared_ptr<MemorySecretStore> secrets;
    std::vector<std::string> killed;
    std::string exeName = "ZUBLogin";
    bool realVersionCheck = false;
    std::chrono::milliseconds replyWait{20000};
    int terminated = 0;
    std::unique_ptr<TfrmMain> form;
    pid_t comPid = 0;
    std::vector<pid_t> started;
};

} // namespace

// A login with "remember": the communication process logs in with the
// password as PassWd and the certificate password as PublicKey, the main
// program is started from the installation folder with "999" and answers
// the start event, the launcher ends and leaves the communication process
// running, and neither secret is in any file of the installation or of the
// runtime folder.
TEST_F(ProcessLogin, LoginStartsTheMainProgramAndLeavesNoSecretInFiles)
{
    showForm();
    enter(UserId, PassWd, Cert, true);
    EXPECT_EQ(form->lb_RecvMsg.text(), "서버에 접속중입니다....");
    ASSERT_TRUE(eventually([&] { return terminated > 0; }, kLimit)) << form->lb_RecvMsg.text().toStdString();
    const pid_t mainPid = form->dmMain()->MainProcess().pid;
    started.push_back(mainPid);

    EXPECT_EQ(readAll(folder.path() / "main.args"), "999\n");
    EXPECT_NE(readAll(kivtestRuntimeLog()).find("SUCESS MAIN START !"), std::string::npos);
    EXPECT_EQ(form->lb_RecvMsg.text(), "프로그램 구동중입니다. 잠시만 기다려 주십시요");
    EXPECT_TRUE(platform::isWindow(platform::findWindow(std::nullopt, "KIVCOM"))) << "KIVCOM stays for the main program";
    // The main program takes the running mutex just after it answers the
    // start event, so the launcher may end before it exists.
    EXPECT_TRUE(eventually([&] { return bool(platform::kobj::Mutex::open("MUTEX_" + share)); }, kLimit));

    const auto requests = login.log().all();
    ASSERT_FALSE(requests.empty());
    const std::string data(reinterpret_cast<const char*>(requests.back().data()) + comproc::hdr::RequestSize,
                           requests.back().size() - comproc::hdr::RequestSize);
    EXPECT_EQ(data.substr(26, 8), PassWd);
    EXPECT_EQ(data.substr(47, 11), Cert);

    EXPECT_EQ(secrets->secrets.size(), 2u);
    for (const char* secret : {PassWd, Cert}) {
        EXPECT_EQ(filesHolding(folder.path(), secret), std::vector<std::filesystem::path>{}) << secret;
        EXPECT_EQ(filesHolding(kivtest::runtimeDir(), secret), std::vector<std::filesystem::path>{}) << secret;
    }
    EXPECT_NE(readAll(folder.path() / "ZELSETUP.INF").find("SAVE_PASSWD=1"), std::string::npos);
    EXPECT_EQ(killed, (std::vector<std::string>{"KIVCOM.exe", "S9140"}));
}

TEST_F(ProcessLogin, WrongPasswordIsShownAndNothingStarts)
{
    showForm();
    enter(UserId, "wrong", Cert, false);
    ASSERT_TRUE(eventually([&] { return form->lb_RecvMsg.text() == LoginServer::BadLoginMessage; }, kLimit))
        << form->lb_RecvMsg.text().toStdString();
    EXPECT_FALSE(QApplication::overrideCursor());
    eventually([] { return false; }, 500ms);
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(form->btn_Connect.isEnabled());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "main.args"));
    // The right password then goes through.
    enter(UserId, PassWd, Cert, false);
    EXPECT_TRUE(eventually([&] { return terminated > 0; }, kLimit)) << form->lb_RecvMsg.text().toStdString();
    started.push_back(form->dmMain()->MainProcess().pid);
    EXPECT_TRUE(secrets->secrets.empty());
}

// After the login the launcher's own version check runs through the
// communication process: the version server's files are installed across
// chunk boundaries, the master lists written, then the main program starts.
// A second login with a hostile name on the list damages nothing and tells
// the user why nothing started.
TEST_F(ProcessLogin, LoginUpdatesTheInstallationThenStartsTheMainProgram)
{
    realVersionCheck = true;
    kivservers::VersionServer version;
    version.setChunkSize(1000);
    const std::string login(2500, 'z');
    const std::string definitions(1200, 'x');
    version.addFile({1, "ZUBLogin", "", "", "", "", "1", "20261214", login});
    version.addFile({2, "S9140_TR.xml", "data", "", "", "", "1", "20261214", definitions});
    version.install(s201);
    for (const char* trId : {"TRN01001", "TRN01004"})
        s301.setPacketHandler(trId, [futures = std::string(trId) == "TRN01004"](const comproc::Packet& p) {
            return std::optional(kivservers::MarketData::masterReply(p, futures));
        });
    showForm();
    enter(UserId, PassWd, Cert, false);
    ASSERT_TRUE(eventually([&] { return terminated > 0; }, kLimit)) << form->lb_RecvMsg.text().toStdString();
    started.push_back(form->dmMain()->MainProcess().pid);
    EXPECT_EQ(readAll(folder.path() / "ZUBLogin"), login);
    EXPECT_EQ(readAll(folder.path() / "data" / "S9140_TR.xml"), definitions);
    EXPECT_EQ(LoadVersionFile(folder.path() / "VERSION.INF").size(), 2u);
    EXPECT_EQ(kivmaster::ReadMasterFile(folder.path() / "mst" / "ksp.mst", 6).size(), 7u);
    EXPECT_EQ(kivmaster::ReadMasterFile(folder.path() / "mst" / "fut.mst", 8).at(0).Code, "K2FA0200");
    EXPECT_NE(readAll(kivtestRuntimeLog()).find("Version Complete !!"), std::string::npos);
    EXPECT_EQ(readAll(folder.path() / "main.args"), "999\n");
}

TEST_F(ProcessLogin, HostileNameOnTheListStopsTheLoginAndWritesNothing)
{
    realVersionCheck = true;
    kivservers::VersionServer version;
    version.addFile({1, "ZUBLogin", "", "", "", "", "1", "20261214", "new"});
    version.addFile({2, "evil", "../..", "", "", "", "1", "20261214", "evil"});
    version.install(s201);
    showForm();
    enter(UserId, PassWd, Cert, false);
    ASSERT_TRUE(eventually([&] { return form->lb_RecvMsg.text().contains("잘못된 파일"); }, kLimit))
        << form->lb_RecvMsg.text().toStdString();
    EXPECT_EQ(terminated, 0);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "ZUBLogin"));
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path().parent_path() / "evil"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "main.args"));
}

// The user id is logged in elsewhere: the communication process asks
// whether to force the login; Yes logs in.
TEST_F(ProcessLogin, ForcedLoginQuestionYes)
{
    settings.alreadyConnected = true;
    login.configure(settings);
    showForm();
    enter(UserId, PassWd, Cert, false);
    ASSERT_TRUE(eventually([&] { return terminated > 0; }, kLimit)) << form->lb_RecvMsg.text().toStdString();
    started.push_back(form->dmMain()->MainProcess().pid);
    EXPECT_NE(readAll(folder.path() / "boxes.log").find("강제 접속하시겠습니까?"), std::string::npos);
    EXPECT_EQ(readAll(folder.path() / "main.args"), "999\n");
}

// No: the server's answer is shown and the form stays.
TEST_F(ProcessLogin, ForcedLoginQuestionNo)
{
    setenv("KIV_MESSAGEBOX", "no", 1);
    settings.alreadyConnected = true;
    settings.resultMessage = platform::text::utf8ToCp949("이미 접속중인 아이디입니다.");
    login.configure(settings);
    showForm();
    enter(UserId, PassWd, Cert, false);
    ASSERT_TRUE(eventually([&] { return form->lb_RecvMsg.text() == "이미 접속중인 아이디입니다."; }, kLimit))
        << form->lb_RecvMsg.text().toStdString();
    EXPECT_NE(readAll(folder.path() / "boxes.log").find("강제 접속하시겠습니까?"), std::string::npos);
    EXPECT_EQ(terminated, 0);
}

// A copy of the launcher under another name shuts the communication
// process down and closes.
TEST_F(ProcessLogin, CopyUnderAnotherNameShutsDown)
{
    exeName = "ZUBLogin2";
    form = std::make_unique<TfrmMain>(TLoginConfig::Read(folder.path()), hooks());
    form->show();
    ASSERT_TRUE(eventually([&] { return !form->isVisible(); }, kLimit));
    EXPECT_EQ(form->dmMain(), nullptr) << "closing frees the data module";
    const platform::Handle com = platform::findWindow(std::nullopt, "KIVCOM");
    if (com != 0)
        started.push_back(platform::windowProcessId(com));
    EXPECT_TRUE(eventually([&] { return platform::findWindow(std::nullopt, "KIVCOM") == 0; }, kLimit));
}

// The program itself: a second start asks; No ends it and leaves the
// system alone, Yes ends the running main program and goes on.
TEST(ProcessInstance, SecondStartAsksAndYesCleansUp)
{
    TempFolder folder;
    const std::string tag = std::to_string(getpid());
    const std::string mainName = "FM" + tag;
    link(std::filesystem::path(KIV_BIN_DIR) / "ZUBLogin", folder.path() / "ZUBLogin");
    link(FAKE_MAIN, folder.path() / mainName);
    // Names no other process of the user carries, so the cleaner can only
    // hit what this test started.
    folder.write("QZSERVER.INF", "[MAIN]\r\nSHARE_NAME=PI" + tag + "\r\nCOM_PROGRAM=NOCOM" + tag +
                                     "\r\nMAIN_PROGRAM=" + mainName + "\r\nLOGIN_PROGRAM=ZUBLogin\r\n");
    setenv("LD_LIBRARY_PATH", KIV_BIN_DIR, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("KIV_MESSAGEBOX_LOG", (folder.path() / "boxes.log").c_str(), 1);
    setenv("FAKE_MAIN_SILENT", "1", 1);
    std::vector<platform::ProcessKey> keys;
    auto start = [&](const std::string& name) {
        const auto s = platform::proc::start({folder.path() / name, {}, folder.path()});
        EXPECT_FALSE(s.error) << s.error.message();
        keys.push_back(s.key);
        return s.key;
    };
    struct EndAll {
        std::vector<platform::ProcessKey>& keys;
        ~EndAll()
        {
            for (const auto& k : keys)
                if (platform::isAlive(k))
                    kill(k.pid, SIGKILL);
        }
    } endAll{keys};

    const auto first = start("ZUBLogin");
    // Up once its data module has run the cleaner and published its block.
    ASSERT_TRUE(eventually([&] { return bool(platform::kobj::Mutex::open("MUTEX_PI" + tag)); }, kLimit));
    ASSERT_TRUE(eventually([&] { return bool(platform::kobj::FileMapping::open("MAP_PI" + tag + "_GLOBAL")); },
                           kLimit));
    const auto mainKey = start(mainName);

    setenv("KIV_MESSAGEBOX", "no", 1);
    const auto second = start("ZUBLogin");
    EXPECT_TRUE(platform::proc::waitForExit(second, kLimit));
    EXPECT_NE(readAll(folder.path() / "boxes.log").find("현재 실행중입니다."), std::string::npos);
    EXPECT_TRUE(platform::isAlive(mainKey));
    EXPECT_TRUE(platform::isAlive(first));

    setenv("KIV_MESSAGEBOX", "yes", 1);
    const auto third = start("ZUBLogin");
    EXPECT_TRUE(platform::proc::waitForExit(mainKey, kLimit)) << "the cleaner ends the main program";
    eventually([] { return false; }, 500ms);
    EXPECT_TRUE(platform::isAlive(third)) << "and the launcher goes on";
    unsetenv("FAKE_MAIN_SILENT");
    unsetenv("KIV_MESSAGEBOX");
}

namespace {

// Every regular file of an installation with its size, mode and a hash of
// its bytes, but the settings that each login writes and the communication
// process's log.
std::map<std::string, std::string> installed(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != "ZELSETUP.INF"
            && *entry.path().lexically_relative(folder).begin() != "log") {
            const std::string bytes = readAll(entry.path());
            files[entry.path().lexically_relative(folder).string()] =
                std::to_string(bytes.size()) + " " + std::to_string(static_cast<int>(entry.status().permissions()))
                + " " + std::to_string(std::hash<std::string>()(bytes));
        }
    return files;
}

std::size_t countOf(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

bool runnable(const std::filesystem::path& file)
{
    return (std::filesystem::status(file).permissions() & std::filesystem::perms::owner_exec)
        != std::filesystem::perms::none;
}

// Closes a version form left waiting for the user when the test has waited
// long enough, so a test of a fault fails instead of hanging.
struct ModalGuard {
    QTimer timer;
    bool closed = false;
    explicit ModalGuard(std::chrono::milliseconds limit)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                closed = true;
                modal->close();
            }
        });
        timer.start(limit);
    }
};

} // namespace

// A configuration the launcher cannot start from is named in a message,
// file and key, before the program ends.
TEST(ProcessInstance, BadConfigurationIsNamedBeforeTheLauncherEnds)
{
    struct Case {
        const char* what;
        std::optional<std::string> inf; // nullopt: no file; "/": a folder of that name
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, {"설정 파일이 없습니다", "LOGIN_PROGRAM", "MAIN_PROGRAM"}},
        {"unreadable", "/", {"설정 파일을 읽을 수 없습니다: 같은 이름의 폴더가 있습니다", "LOGIN_PROGRAM", "MAIN_PROGRAM"}},
        {"empty", "", {"[MAIN] LOGIN_PROGRAM, MAIN_PROGRAM 값이 없습니다"}},
        {"no login program", "[MAIN]\r\nMAIN_PROGRAM=S9140\r\nLOGIN_PROGRAM= \r\n",
         {"[MAIN] LOGIN_PROGRAM 값이 없습니다"}},
        {"no main program", "[MAIN]\r\nLOGIN_PROGRAM=ZUBLogin\r\n", {"[MAIN] MAIN_PROGRAM 값이 없습니다"}},
    };
    setenv("LD_LIBRARY_PATH", KIV_BIN_DIR, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("KIV_MESSAGEBOX", "ok", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        link(std::filesystem::path(KIV_BIN_DIR) / "ZUBLogin", folder.path() / "ZUBLogin");
        if (c.inf && *c.inf == "/")
            std::filesystem::create_directory(folder.path() / "QZSERVER.INF");
        else if (c.inf)
            folder.write("QZSERVER.INF", *c.inf);
        setenv("KIV_MESSAGEBOX_LOG", (folder.path() / "boxes.log").c_str(), 1);
        const auto s = platform::proc::start({folder.path() / "ZUBLogin", {}, folder.path()});
        ASSERT_FALSE(s.error) << s.error.message();
        if (!platform::proc::waitForExit(s.key, kLimit)) {
            kill(s.key.pid, SIGKILL);
            FAIL() << "the launcher did not end";
        }
        const std::string boxes = readAll(folder.path() / "boxes.log");
        EXPECT_EQ(countOf(boxes, "\n"), 1u) << boxes;
        EXPECT_NE(boxes.find((folder.path() / "QZSERVER.INF").string()), std::string::npos) << boxes;
        for (const std::string& text : c.said)
            EXPECT_NE(boxes.find(text), std::string::npos) << text << " in " << boxes;
    }
    unsetenv("KIV_MESSAGEBOX");
    unsetenv("KIV_MESSAGEBOX_LOG");
}

// The session's runtime folder for the launcher, $XDG_RUNTIME_DIR/kiv, is
// there with a mode that lets others in: the launcher refuses it, and its
// box names the folder and the cause in Korean words before it ends.
TEST(ProcessInstance, AnUnusableRuntimeFolderIsNamedInKoreanBeforeTheLauncherEnds)
{
    ASSERT_FALSE(platform::runtimeStatus().error) << "this test process keeps its own folder";
    setenv("LD_LIBRARY_PATH", KIV_BIN_DIR, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("KIV_MESSAGEBOX", "ok", 1);
    TempFolder folder, session;
    link(std::filesystem::path(KIV_BIN_DIR) / "ZUBLogin", folder.path() / "ZUBLogin");
    folder.write("QZSERVER.INF", "[MAIN]\r\nLOGIN_PROGRAM=ZUBLogin\r\nMAIN_PROGRAM=S9140\r\n");
    const std::filesystem::path kiv = session.path() / "kiv";
    std::filesystem::create_directory(kiv);
    std::filesystem::permissions(kiv, std::filesystem::perms(0755), std::filesystem::perm_options::replace);
    setenv("KIV_MESSAGEBOX_LOG", (folder.path() / "boxes.log").c_str(), 1);
    // Only the launcher's environment names the session's folder.
    std::map<std::string, std::optional<std::string>> kept;
    for (const char* name : {"KIV_RUNTIME_DIR", "XDG_RUNTIME_DIR"})
        if (const char* value = std::getenv(name))
            kept[name] = value;
        else
            kept[name] = std::nullopt;
    unsetenv("KIV_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", session.path().c_str(), 1);
    const auto s = platform::proc::start({folder.path() / "ZUBLogin", {}, folder.path()});
    for (const auto& [name, value] : kept)
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    unsetenv("KIV_MESSAGEBOX");
    unsetenv("KIV_MESSAGEBOX_LOG");
    ASSERT_FALSE(s.error) << s.error.message();
    if (!platform::proc::waitForExit(s.key, kLimit)) {
        kill(s.key.pid, SIGKILL);
        FAIL() << "the launcher did not end";
    }
    std::string box = readAll(folder.path() / "boxes.log");
    EXPECT_EQ(countOf(box, "\n"), 1u) << box;
    const std::string said = "ZUBLogin\t실행 환경을 준비할 수 없습니다.\\r실행 폴더: " + kiv.string() +
                             "\\r다른 사용자가 읽거나 들어올 수 있는 폴더입니다 (권한 0755, 0700이어야 합니다).\n";
    EXPECT_EQ(box, said);
    // No word of the system's English: the letters are the caption's and
    // the path's.
    for (const std::string& known : {std::string("ZUBLogin"), kiv.string(), std::string("\\r")})
        for (std::size_t at; (at = box.find(known)) != std::string::npos;)
            box.erase(at, known.size());
    EXPECT_TRUE(std::none_of(box.begin(), box.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); }))
        << box;
}

// The version server misbehaves in each way a real one can. Every fault
// ends the check with its reason on the login form, leaves every installed
// file and VERSION.INF as they were, and takes one check per login; the
// user can log in again at once, and that login runs in full. The last
// login gets a list without its final "|" and a login status in mid-
// transfer: it runs one check, replaces S9140 (which keeps its mode) and
// installs a new library (executable), and the updated S9140 starts.
TEST_F(ProcessLogin, FaultyVersionServerFailsCleanlyAndTheRetryInstallsAProgramThatStarts)
{
    realVersionCheck = true;
    replyWait = 5s;
    const std::string mainBytes = readAll(FAKE_MAIN);
    std::filesystem::remove(folder.path() / "S9140");
    std::filesystem::copy_file(FAKE_MAIN, folder.path() / "S9140");
    std::filesystem::permissions(folder.path() / "S9140", std::filesystem::perms(0750));
    kivservers::VersionServer version;
    // S9140 must come in several chunks (the endless file is cut at its
    // second): an optimised build of the stand-in program is under 30 KB.
    version.setChunkSize(std::min<std::size_t>(60000, mainBytes.size() / 3));
    const std::string library = std::string("\x7f" "ELF", 4) + std::string(2000, 'l');
    version.addFile({1, "S9140", "", "", "", "", "2", "20261214", mainBytes});
    version.addFile({2, "S9140_TR.xml", "data", "", "", "", "2", "20261214", std::string(1200, 'x')});
    version.addFile({3, "libKivExtra.so", "", "", "", "", "2", "20261214", library});
    version.install(s201);
    for (const char* trId : {"TRN01001", "TRN01004"})
        s301.setPacketHandler(trId, [futures = std::string(trId) == "TRN01004"](const comproc::Packet& p) {
            return std::optional(kivservers::MarketData::masterReply(p, futures));
        });
    const auto before = installed(folder.path());
    showForm();

    using Cut = kivservers::VersionServer::Cut;
    struct Case {
        const char* what;
        std::function<void()> fault;
        const char* says;
    };
    const Case cases[] = {
        {"a file that never ends", [&] { version.cutAt(1, 1, Cut::Endless); }, "크기"},
        {"a stalled server", [&] { version.cutAt(3, 0, Cut::Silent); }, "응답"},
        {"a list shorter than its head", [&] { version.setListForm(kivservers::VersionServer::ListForm::Short); },
         "파일 목록"},
        {"a chunk shorter than its head", [&] { version.cutAt(2, 0, Cut::Short); }, "잘못된 파일 조각"},
    };
    for (const Case& c : cases) {
        version.clearCuts();
        c.fault();
        const int lists = version.listsServed();
        ModalGuard guard(kLimit);
        enter(UserId, PassWd, Cert, false);
        noteCom();
        ASSERT_TRUE(eventually([&] {
            return version.listsServed() > lists && form->btn_Connect.isEnabled()
                && form->lb_RecvMsg.text() != "서버에 접속중입니다....";
        }, kLimit)) << c.what << ": " << form->lb_RecvMsg.text().toStdString();
        EXPECT_TRUE(form->lb_RecvMsg.text().contains(QString::fromUtf8(c.says)))
            << c.what << ": " << form->lb_RecvMsg.text().toStdString();
        EXPECT_FALSE(guard.closed) << c.what << ": the form waited for the user";
        EXPECT_EQ(version.listsServed(), lists + 1) << c.what;
        EXPECT_EQ(installed(folder.path()), before) << c.what;
        EXPECT_EQ(terminated, 0) << c.what;
    }

    version.clearCuts();
    version.setListForm(kivservers::VersionServer::ListForm::NoFinalSeparator);
    version.cutAt(1, 1, Cut::Relogin);
    version.cutAt(1, 2, Cut::Hold);
    int relogins = 0;
    const auto status = form->ComMgr.OnRecvStatus;
    form->ComMgr.OnRecvStatus = [&](int server, int state, const std::string& text) {
        if (server == 301 && state == 1)
            ++relogins;
        status(server, state, text);
    };
    // The check runs in the version form's own loop: the held chunk is let
    // go from there, once the login status has reached the form while the
    // transfer waits and the form's start timer has run.
    QTimer release;
    QObject::connect(&release, &QTimer::timeout, [&] {
        if (relogins > 0 && version.heldReplies() > 0 && !form->tm_Start.isActive() && version.releaseHeld())
            release.stop();
    });
    release.start(5);
    const int lists = version.listsServed();
    const auto checks = [] { return countOf(readAll(kivtestRuntimeLog()), "VER START !!"); };
    const std::size_t checksBefore = checks();
    ModalGuard guard(kLimit);
    enter(UserId, PassWd, Cert, false);
    noteCom();
    ASSERT_TRUE(eventually([&] { return terminated > 0; }, kLimit)) << form->lb_RecvMsg.text().toStdString();
    EXPECT_FALSE(release.isActive()) << "the transfer was held until the login status came";
    started.push_back(form->dmMain()->MainProcess().pid);
    EXPECT_EQ(checks(), checksBefore + 1) << "one check per login";
    EXPECT_EQ(version.listsServed(), lists + 1);
    EXPECT_EQ(readAll(folder.path() / "S9140"), mainBytes);
    EXPECT_EQ(std::filesystem::status(folder.path() / "S9140").permissions(), std::filesystem::perms(0750));
    EXPECT_EQ(readAll(folder.path() / "libKivExtra.so"), library);
    EXPECT_TRUE(runnable(folder.path() / "libKivExtra.so"));
    EXPECT_FALSE(runnable(folder.path() / "data" / "S9140_TR.xml"));
    EXPECT_EQ(LoadVersionFile(folder.path() / "VERSION.INF").size(), 3u);
    EXPECT_EQ(readAll(folder.path() / "main.args"), "999\n") << "the updated main program starts";
    EXPECT_NE(readAll(kivtestRuntimeLog()).find("SUCESS MAIN START !"), std::string::npos);
}

// A file that needs a restart brings the update program into Temp: it can
// be run, and the launcher hands over to it.
TEST_F(ProcessLogin, UpdateProgramFromTempStarts)
{
    realVersionCheck = true;
    std::ofstream(folder.path() / "QZSERVER.INF", std::ios::app) << "UPDATE_PROGRAM=KivUpdate\r\n";
    kivservers::VersionServer version;
    version.setChunkSize(60000);
    version.addFile({1, "KivUpdate", "", "", "R1", "", "2", "20261214", readAll(FAKE_MAIN)});
    version.install(s201);
    showForm();
    enter(UserId, PassWd, Cert, false);
    ASSERT_TRUE(eventually([&] { return terminated > 0; }, kLimit)) << form->lb_RecvMsg.text().toStdString();
    EXPECT_TRUE(runnable(folder.path() / "Temp" / "KivUpdate"));
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(folder.path() / "Temp" / "main.args"); }, kLimit))
        << "the update program ran";
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "main.args"));
}
