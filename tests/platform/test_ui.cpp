// Message boxes, sound and the tray icon behind their hooks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/qt.h"
#include "platform/ui.h"
#include "test_env.h"

using namespace platform;
using namespace platform::ui;

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(MessageBoxes, AnsweredByTheHandlerTheEnvironmentOrTheNegativeChoice)
{
    setDefaultMessageBoxHandler(nullptr);
    ::unsetenv("KIV_MESSAGEBOX");
    const std::string log = kivtest::runtimeDir() + "/boxes.log";
    ::setenv("KIV_MESSAGEBOX_LOG", log.c_str(), 1);

    struct Case {
        const char* env;
        MbButtons buttons;
        MbResult expected;
    };
    const Case cases[] = {
        {nullptr, MbButtons::YesNo, MbResult::No},   // nobody to ask: the negative choice
        {nullptr, MbButtons::OkCancel, MbResult::Cancel},
        {nullptr, MbButtons::Ok, MbResult::Ok},
        {"yes", MbButtons::YesNo, MbResult::Yes},
        {"no", MbButtons::YesNo, MbResult::No},
        {"ok", MbButtons::OkCancel, MbResult::Ok},
        {"cancel", MbButtons::OkCancel, MbResult::Cancel},
        {"yes", MbButtons::Ok, MbResult::Ok},
    };
    for (const Case& c : cases) {
        if (c.env)
            ::setenv("KIV_MESSAGEBOX", c.env, 1);
        else
            ::unsetenv("KIV_MESSAGEBOX");
        EXPECT_EQ(messageBox({0, "확인", "현재 실행중입니다.\r강제로 재실행 하시겠습니까?", c.buttons}), c.expected)
            << (c.env ? c.env : "none");
    }
    // A handler a test installs wins over the environment.
    MbRequest seen;
    setMessageBoxHandler([&](const MbRequest& r) {
        seen = r;
        return MbResult::Yes;
    });
    EXPECT_EQ(messageBox({7, "cap", "text", MbButtons::YesNo, MbIcon::Question, true}), MbResult::Yes);
    EXPECT_EQ(seen.owner, 7);
    EXPECT_TRUE(seen.topmost);
    setMessageBoxHandler(nullptr);
    ::unsetenv("KIV_MESSAGEBOX");
    ::unsetenv("KIV_MESSAGEBOX_LOG");

    const std::string logged = slurp(log);
    EXPECT_EQ(logged.find("확인\t현재 실행중입니다.\\r강제로 재실행 하시겠습니까?\n"), 0u) << logged;
    EXPECT_NE(logged.find("cap\ttext\n"), std::string::npos);
}

TEST(MessageBoxes, TheQtBoxShowsTheTextAndReturnsTheButtonPressed)
{
    ::unsetenv("KIV_MESSAGEBOX");
    platform::qt::install();
    QString shown;
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(messageBox({0, "cap", "one\rtwo", MbButtons::YesNo}), MbResult::No);
    EXPECT_EQ(shown, QStringLiteral("one\ntwo"));
}

TEST(Sound, PlayersRecordAndFailOnlyForMissingFiles)
{
    const std::string wav = kivtest::runtimeDir() + "/a.wav";
    std::ofstream(wav) << "RIFF";
    auto recorder = std::make_shared<RecordingSoundPlayer>();
    setSoundPlayer(recorder);
    EXPECT_TRUE(sound().play(wav));
    EXPECT_FALSE(sound().play(kivtest::runtimeDir() + "/missing.wav"));
    sound().stop();
    EXPECT_EQ(recorder->played(), (std::vector<std::string>{wav, kivtest::runtimeDir() + "/missing.wav"}));
    EXPECT_EQ(recorder->stops(), 1);
    setSoundPlayer(nullptr);

    const std::string log = kivtest::runtimeDir() + "/sounds.log";
    ::setenv("KIV_SOUND_LOG", log.c_str(), 1);
    EXPECT_TRUE(sound().play(wav));
    ::unsetenv("KIV_SOUND_LOG");
    EXPECT_EQ(slurp(log), wav + "\n");

    ::setenv("KIV_SOUND", "off", 1);
    EXPECT_TRUE(sound().play(wav)) << "silent, yet the file is there";
    EXPECT_FALSE(sound().play(kivtest::runtimeDir() + "/missing.wav"));
}

TEST(Tray, NoTrayMeansAddFailsQuietly)
{
    platform::qt::TrayIcon tray;
    int clicks = 0;
    tray.onDoubleClick([&] { ++clicks; });
    // The offscreen platform has no tray: the program goes on without one.
    EXPECT_FALSE(tray.add(QIcon(), QStringLiteral("KIVCOM")));
    EXPECT_FALSE(tray.shown());
    tray.remove();
    EXPECT_EQ(clicks, 0);
}
