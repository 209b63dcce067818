// The launcher without the communication process: its configuration
// record, the process cleaner's names, the remembered settings (secrets only
// in the secret store), the published OVKTS record, the status line, the
// settings form with the securities firm's module, and the outside log.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>

#include <platform/kobj.h>
#include <platform/text.h>

#include "DMain.h"
#include "LauncherTestEnv.h"
#include "UMain.h"
#include "USetup.h"
#include "test_env.h"

using namespace launchertest;

namespace {

std::string field(const std::byte* at, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(at), size);
}

std::string padded(const std::string& text, std::size_t width)
{
    std::string s = text;
    s.resize(width, ' ');
    return s;
}

class Launcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int n = 0;
        share = "LT" + std::to_string(getpid()) + "_" + std::to_string(++n);
        folder.write("QZSERVER.INF", "[SERVER]\r\nSERVER_IP=127.0.0.1\r\n[MAIN]\r\nSHARE_NAME=" + share +
                                         "\r\nGROUP_ID=77\r\nCOM_PROGRAM=KIVCOM\r\nMAIN_PROGRAM=S9140\r\n"
                                         "LOGIN_PROGRAM=ZUBLogin\r\nSYSTEM_NAME=KIVTS\r\nRESERV1= 1588-0000 \r\n");
        secrets = std::make_shared<MemorySecretStore>();
    }

    TLauncherHooks hooks()
    {
        TLauncherHooks h;
        h.KillProcess = [this](std::string_view name) { killed.emplace_back(name); };
        h.Secrets = secrets;
        h.ExeName = "ZUBLogin";
        h.Terminate = [this] { ++terminated; };
        h.VersionCheck = [this](const std::string& group, const std::string& user) {
            versionChecks.push_back(group + "/" + user);
            return versionResult;
        };
        h.MainWait = 2000ms;
        return h;
    }
    TLoginConfig config() const { return TLoginConfig::Read(folder.path()); }
    // The stand-in module in the folder, logging its calls to the file
    // answered, and a version file that a full download removes.
    std::filesystem::path installModule()
    {
        const std::filesystem::path log = folder.path() / "tarvok.log";
        setenv("KIV_TARVOK_LOG", log.c_str(), 1);
        std::filesystem::copy_file(FAKE_TARVOK, folder.path() / "libKivTarvok.so");
        folder.write("VERSION.INF", "v");
        return log;
    }
    std::string settings() const { return readAll(folder.path() / "ZELSETUP.INF"); }

    TempFolder folder;
    std::string share;
    std::shared_ptr<MemorySecretStore> secrets;
    std::vector<std::string> killed;
    std::vector<std::string> versionChecks;
    TVersionResult versionResult = TVersionResult::NotDone;
    int terminated = 0;
};

} // namespace

TEST_F(Launcher, ConfigurationRecordFieldsAndDefaults)
{
    const TLoginConfig c = config();
    EXPECT_EQ(std::string(c.StartEvent.data(), 30), padded("EVENT_" + share, 30));
    EXPECT_EQ(c.StartEventName(), "EVENT_" + share);
    EXPECT_EQ(c.RunMutexName(), "MUTEX_" + share);
    EXPECT_EQ(std::string(c.GroupID.data(), 4), "77  ");
    EXPECT_EQ(TLoginConfig::Value(c.MainProgram), "S9140");
    EXPECT_EQ(TLoginConfig::Value(c.Reserv1), "1588-0000");
    // Missing keys take their defaults; a long value is cut to its width.
    TempFolder other;
    other.write("QZSERVER.INF", "[MAIN]\r\nMAIN_PROGRAM=" + std::string(40, 'X') + "\r\n");
    const TLoginConfig d = TLoginConfig::Read(other.path());
    EXPECT_EQ(d.ShareName, "KIVTS");
    EXPECT_EQ(TLoginConfig::Value(d.MainProgram), std::string(30, 'X'));
    EXPECT_EQ(TLoginConfig::Value(d.ComProgram), "QZCOM.exe");
    EXPECT_EQ(TLoginConfig::Value(d.LoginProgram), "QZLogin.exe");
    EXPECT_EQ(TLoginConfig::Value(d.UpdateProgram), "QZUpdate.exe");
    EXPECT_EQ(TLoginConfig::Value(d.GroupID), "21");
}

// The cleaner asks for "<COM_PROGRAM>.exe" and MAIN_PROGRAM, and the data
// module runs it at every start.
TEST_F(Launcher, CleanerNamesAtEveryStart)
{
    TdmMain dm(config(), hooks());
    EXPECT_EQ(killed, (std::vector<std::string>{"KIVCOM.exe", "S9140"}));
    TempFolder other;
    other.write("QZSERVER.INF", "[MAIN]\r\nCOM_PROGRAM=QZCOM.exe\r\nMAIN_PROGRAM= QZTS.exe \r\n");
    std::vector<std::string> names;
    RunProcessCleaner(TLoginConfig::Read(other.path()), [&](std::string_view n) { names.emplace_back(n); });
    // "QZCOM.exe" gets a second ".exe" and so matches no running program.
    EXPECT_EQ(names, (std::vector<std::string>{"QZCOM.exe.exe", "QZTS.exe"}));
}

// The names go into OVKTS at start, group and user at each save; the bytes
// of the two passwords stay zero.
TEST_F(Launcher, PublishedRecord)
{
    TdmMain dm(config(), hooks());
    ASSERT_TRUE(dm.Ready());
    const std::byte* r = dm.fGlobalInfo;
    EXPECT_EQ(r, dm.sm_Global.GetSharePtr("OVKTS"));
    EXPECT_EQ(dm.sm_Global.ShareName, share + "_GLOBAL");
    EXPECT_EQ(field(r + 16, 30), padded("EVENT_" + share, 30));
    EXPECT_EQ(field(r + 46, 30), padded("MUTEX_" + share, 30));
    EXPECT_EQ(field(r + 76, 30), padded("KIVTS", 30));
    EXPECT_EQ(field(r + 106, 30), padded("QZRES.dll", 30));
    EXPECT_EQ(field(r + 136, 30), padded("S9140", 30));
    EXPECT_EQ(field(r + 166, 30), padded("ZUBLogin", 30));
    EXPECT_EQ(field(r + 196, 30), padded("QZUpdate.exe", 30));
    EXPECT_EQ(field(r + 226, 30), std::string(30, '\0'));
    EXPECT_EQ(field(r + 256, 30), padded("QZTS.INF", 30));
    EXPECT_EQ(field(r + 384, 4), std::string(4, '\0'));
    dm.fUserID = "trader01";
    dm.fPassWd = "pw-secret";
    dm.fPrivateKey = "cert-secret";
    dm.FSavePassWd = true;
    dm.SaveInfo();
    EXPECT_EQ(field(r + 384, 4), "77  ");
    EXPECT_EQ(field(r + 408, 32), padded("trader01", 32));
    EXPECT_EQ(field(r + 440, 46), std::string(46, '\0'));
}

// "Remember" keeps the passwords in the secret store only; without it they
// are kept nowhere. Passwords an older launcher left in the file move to
// the store once.
TEST_F(Launcher, RememberedSecretsLiveOnlyInTheStore)
{
    {
        TdmMain dm(config(), hooks());
        dm.fSaveUserID = true;
        dm.fUserID = "trader01";
        dm.fPassWd = "pw-secret";
        dm.fPrivateKey = "cert-secret";
        dm.FSavePassWd = false;
        dm.SaveInfo();
        EXPECT_TRUE(secrets->secrets.empty());
        EXPECT_EQ(settings().find("secret"), std::string::npos);
        dm.FSavePassWd = true;
        dm.SaveInfo();
    }
    EXPECT_EQ(secrets->secrets.size(), 2u);
    const std::string file = settings();
    EXPECT_EQ(file.find("secret"), std::string::npos) << file;
    EXPECT_NE(file.find("SAVE_PASSWD=1"), std::string::npos);
    EXPECT_NE(file.find("PASSWD=\r\n"), std::string::npos);
    {
        TfrmMain form(config(), hooks());
        EXPECT_TRUE(form.cb_SaveUser.isChecked());
        EXPECT_TRUE(form.cb_SavePassWd.isChecked());
        EXPECT_EQ(form.edt_UserID.text(), "trader01");
        EXPECT_EQ(form.edt_PassWd.text(), "pw-secret");
        EXPECT_EQ(form.edt_PrivateKey.text(), "cert-secret");
    }
    // Unticked: the store forgets them and the edits start empty.
    {
        TdmMain dm(config(), hooks());
        dm.FSavePassWd = false;
        dm.SaveInfo();
    }
    EXPECT_TRUE(secrets->secrets.empty());
    {
        TdmMain dm(config(), hooks());
        EXPECT_EQ(dm.fPassWd, "");
        EXPECT_EQ(dm.fPrivateKey, "");
        EXPECT_EQ(dm.fUserID, "trader01");
    }
    // An older file with passwords in it.
    folder.write("ZELSETUP.INF", "[MAIN]\r\nSAVE_USER=0\r\nUSER_ID=old\r\nSAVE_PASSWD=1\r\nPASSWD=oldpw\r\n"
                                 "PRIVATE=oldcert\r\n");
    {
        TdmMain dm(config(), hooks());
        EXPECT_EQ(dm.fUserID, "") << "the id is not remembered";
        EXPECT_EQ(dm.fPassWd, "oldpw");
        EXPECT_EQ(dm.fPrivateKey, "oldcert");
    }
    EXPECT_EQ(settings().find("oldpw"), std::string::npos);
    EXPECT_EQ(settings().find("oldcert"), std::string::npos);
    EXPECT_EQ(secrets->secrets[share + "/old/PASSWD"], "oldpw");
    // With no reachable store, the box keeps nothing anywhere.
    secrets->secrets.clear();
    secrets->reachable = false;
    {
        TdmMain dm(config(), hooks());
        dm.fUserID = "old";
        dm.fPassWd = "gone";
        dm.FSavePassWd = true;
        dm.SaveInfo();
    }
    EXPECT_TRUE(secrets->secrets.empty());
    EXPECT_EQ(settings().find("gone"), std::string::npos);
}

// Without the shared block the launcher says so and runs no version check.
TEST_F(Launcher, SharedBlockFailureKeepsTheLoginForm)
{
    // Another kind of object holds the block's mutex name.
    platform::kobj::Event squatter =
        platform::kobj::Event::create("MTX_" + share + "_GLOBAL", platform::kobj::Event::Reset::Manual, false);
    ASSERT_TRUE(squatter);
    TfrmMain form(config(), hooks());
    EXPECT_FALSE(form.dmMain()->Ready());
    EXPECT_EQ(form.lb_RecvMsg.text(), TfrmMain::SharedBlockError);
    form.RecvStatus(101, 1, "");
    EXPECT_TRUE(eventually([&] { return !form.tm_Start.isActive(); }, 2s));
    EXPECT_TRUE(versionChecks.empty());
    EXPECT_EQ(form.lb_RecvMsg.text(), TfrmMain::SharedBlockError);
}

// Status texts of the communication process, and status 1 (also from a
// re-login) starting the version step.
TEST_F(Launcher, StatusLineAndVersionStep)
{
    TfrmMain form(config(), hooks());
    form.RecvStatus(101, -1, "로그인서버에 접속할수 없습니다.");
    EXPECT_EQ(form.lb_RecvMsg.text(), "로그인서버에 접속할수 없습니다.");
    EXPECT_EQ(form.lb_RecvMsg.palette().color(QPalette::WindowText), Qt::red);
    form.RecvStatus(101, 20000, "x");
    EXPECT_EQ(form.lb_RecvMsg.text(), "접속중 알수 없는 에러가 발생했습니다.");
    // Not done: the form stays as it was.
    form.edt_UserID.setText("u1");
    form.dmMain()->fUserID = "u1";
    form.RecvStatus(301, 1, "");
    ASSERT_TRUE(eventually([&] { return !versionChecks.empty(); }, 5s));
    EXPECT_EQ(versionChecks.front(), "77/u1");
    EXPECT_TRUE(form.btn_Connect.isEnabled());
    // Done: the inputs lock and the main program's step follows, which
    // ends the launcher whatever becomes of the start.
    versionResult = TVersionResult::Done;
    form.RecvStatus(101, 1, "");
    ASSERT_TRUE(eventually([&] { return terminated == 1; }, 10s));
    EXPECT_FALSE(form.btn_Connect.isEnabled());
    EXPECT_FALSE(form.edt_PassWd.isEnabled());
    EXPECT_EQ(form.lb_RecvMsg.text(), "프로그램 구동중입니다. 잠시만 기다려 주십시요");
    // There is no S9140 in this folder.
    EXPECT_NE(readAll(kivtestRuntimeLog()).find(platform::text::utf8ToCp949("ZUB 실행시 에러가 발생했습니다.")),
              std::string::npos);
}

// A login that cannot be sent shows the failure and keeps showing it.
TEST_F(Launcher, UnsentLoginShowsTheFailure)
{
    TfrmMain form(config(), hooks());
    form.show();
    ASSERT_TRUE(eventually([&] { return form.ComMgr.ComWindow() == 0 && !form.lb_Phone.text().isEmpty(); }, 10s));
    EXPECT_EQ(form.lb_Phone.text(), "고객지원 1588-0000");
    form.edt_UserID.setText("trader01");
    form.btn_Connect.click();
    EXPECT_EQ(form.lb_RecvMsg.text(), "패킷전송중 에러가 발생했습니다.");
    EXPECT_FALSE(QApplication::overrideCursor()) << "the cursor is back";
    eventually([] { return false; }, 200ms);
    EXPECT_EQ(form.lb_RecvMsg.text(), "패킷전송중 에러가 발생했습니다.");
    EXPECT_TRUE(form.grab().save(QString::fromStdString((kivtest::outputDir() / "launcher_login.png").string())));
}

// The settings form: the module is loaded and checked only on request,
// logged out once when the form goes; saving writes GROUP_ID and, when
// asked, removes the version file.
TEST_F(Launcher, SettingsFormAndModule)
{
    const std::filesystem::path log = installModule();
    TdmMain dm(config(), hooks());
    {
        TfrmSetup setup(dm);
        EXPECT_EQ(setup.windowTitle(), "설정");
    }
    EXPECT_FALSE(std::filesystem::exists(log)) << "nothing called without the test";
    {
        TfrmSetup setup(dm);
        setup.btn_Tarvok.click();
        setup.btn_Tarvok.click();
        EXPECT_TRUE(setup.HUPLMgr.Loaded());
        EXPECT_FALSE(setup.HUPLMgr.Initialize());
        setup.btn_Ok.click();
        EXPECT_EQ(setup.result(), QDialog::Accepted);
    }
    EXPECT_EQ(readAll(log), "CHECK [] [] []\nCHECK [] [] []\nCHECK [] [] []\nLOGOUT [-] [-] [-]\n");
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "VERSION.INF")) << "the box was not ticked";
    const std::string inf = readAll(folder.path() / "QZSERVER.INF");
    EXPECT_NE(inf.find("GROUP_ID=77"), std::string::npos);
    EXPECT_NE(inf.find("SERVER_IP=127.0.0.1"), std::string::npos);
    {
        TfrmSetup setup(dm);
        setup.cb_SaveUser.setChecked(true);
        setup.btn_Ok.click();
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "VERSION.INF"));
    // A module without Logout is loaded but never checked. (Another folder:
    // the first module stays loaded under its path.)
    std::filesystem::remove(log);
    TempFolder other;
    std::filesystem::copy_file(FAKE_TARVOK_NOLOGOUT, other.path() / "libKivTarvok.so");
    {
        TfrmSetup setup(dm);
        setup.HUPLMgr.Folder = other.path().string();
        setup.btn_Tarvok.click();
        EXPECT_TRUE(setup.HUPLMgr.Loaded());
        setup.btn_Cancel.click();
        EXPECT_EQ(setup.result(), QDialog::Rejected);
    }
    EXPECT_FALSE(std::filesystem::exists(log));
    unsetenv("KIV_TARVOK_LOG");
}

// Enter on the full-download box neither tests the module nor saves nor
// closes the form; a click on "저 장" still saves.
TEST_F(Launcher, EnterInTheSettingsFormPressesNoButton)
{
    const std::filesystem::path log = installModule();
    TdmMain dm(config(), hooks());
    {
        TfrmSetup setup(dm);
        setup.show();
        setup.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&setup));
        QTest::mouseClick(&setup.cb_SaveUser, Qt::LeftButton);
        ASSERT_TRUE(setup.cb_SaveUser.isChecked());
        ASSERT_EQ(QApplication::focusWidget(), &setup.cb_SaveUser);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(setup.isVisible());
        EXPECT_FALSE(setup.HUPLMgr.Loaded());
        EXPECT_FALSE(std::filesystem::exists(log)) << "the module was tested";
        EXPECT_TRUE(std::filesystem::exists(folder.path() / "VERSION.INF"));
        QTest::mouseClick(&setup.btn_Ok, Qt::LeftButton);
        EXPECT_FALSE(setup.isVisible());
        EXPECT_EQ(setup.result(), QDialog::Accepted);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "VERSION.INF"));
    unsetenv("KIV_TARVOK_LOG");
}

TEST_F(Launcher, LogLinesReachTheLibraryAsCodePage949)
{
    const std::string before = readAll(kivtestRuntimeLog());
    LogToLibrary("ZUB를 실행시 에러가 발생했습니다.");
    const std::string after = readAll(kivtestRuntimeLog());
    EXPECT_EQ(after.substr(before.size()), platform::text::utf8ToCp949("ZUB를 실행시 에러가 발생했습니다.") + "\n");
}

// The desktop's secret store answers within its time limit whether or not
// a secret service runs here, never falls back to a file of its own, and
// runs its jobs on a thread of its own: the caller's thread serves no event
// while it waits (a login in progress is not re-entered).
TEST(SecretStore, KeychainAnswersAndWritesNoFile)
{
    const std::unique_ptr<TSecretStore> store = MakeKeychainStore("ZUBLoginTest");
    const std::string key = "test/" + std::to_string(getpid());
    const auto begin = std::chrono::steady_clock::now();
    int served = 0;
    QTimer::singleShot(0, [&] { ++served; });
    EXPECT_TRUE(store->Write(key, "kc-Secret-93"));
    // Read after write: the secret when a store runs here, else nothing.
    const std::optional<std::string> read = store->Read(key);
    if (read) {
        EXPECT_EQ(*read, "kc-Secret-93");
        EXPECT_TRUE(store->Remove(key));
        EXPECT_EQ(store->Read(key), std::nullopt);
    }
    EXPECT_EQ(served, 0) << "an event was served inside the store's calls";
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 20s);
    QCoreApplication::processEvents();
    EXPECT_EQ(served, 1);
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(config);
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(config, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            EXPECT_EQ(readAll(it->path()).find("kc-Secret-93"), std::string::npos) << it->path();
        }
    }
}
