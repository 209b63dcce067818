// Message boxes, sound and the tray icon behind their hooks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include "platform/qt.h"
#include "platform/ui.h"
#include "test_env.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Reads the whole file into a string; a file that cannot be opened gives an empty string.
std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(MessageBoxes, AnsweredByTheHandlerTheEnvironmentOrTheNegativeChoice)
{
    // Any handler or answer left by other tests is cleared so that the first cases reach the
    // no-answer rule. KIV_MESSAGEBOX_LOG makes every box write one line to the log.
    setDefaultMessageBoxHandler(nullptr);
    ::unsetenv("KIV_MESSAGEBOX");
    const std::string log = kivtest::runtimeDir() + "/boxes.log";
    ::setenv("KIV_MESSAGEBOX_LOG", log.c_str(), 1);

    struct Case {
        const char* env;
        MbButtons buttons;
        MbResult expected;
    };
    // With no answer a box takes its negative choice, which for an Ok-only box is Ok. An answer
    // the buttons do not offer, such as yes for Ok, also gives Ok.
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
    // The handler captures the local seen by reference, so it is removed again before the test
    // ends.
    setMessageBoxHandler([&](const MbRequest& r) {
        seen = r;
        return MbResult::Yes;
    });
    // The handler receives the request as passed, owner 7 and topmost included, and its answer is
    // what messageBox returns.
    EXPECT_EQ(messageBox({7, "cap", "text", MbButtons::YesNo, MbIcon::Question, true}), MbResult::Yes);
    EXPECT_EQ(seen.owner, 7);
    EXPECT_TRUE(seen.topmost);
    setMessageBoxHandler(nullptr);
    ::unsetenv("KIV_MESSAGEBOX");
    ::unsetenv("KIV_MESSAGEBOX_LOG");

    const std::string logged = slurp(log);
    // Each box logs its caption, a tab and its text, with the carriage return written as
    // backslash-r. The first line comes from the first box, and the box the handler answered is
    // logged too.
    EXPECT_EQ(logged.find("확인\t현재 실행중입니다.\\r강제로 재실행 하시겠습니까?\n"), 0u) << logged;
    EXPECT_NE(logged.find("cap\ttext\n"), std::string::npos);
}

TEST(MessageBoxes, TheQtBoxShowsTheTextAndReturnsTheButtonPressed)
{
    ::unsetenv("KIV_MESSAGEBOX");
    platform::qt::install();
    QString shown;
    // The box runs its own modal loop, so this timer fires inside it, reads the active modal box
    // and presses No. An ASSERT failing here leaves only the lambda.
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(messageBox({0, "cap", "one\rtwo", MbButtons::YesNo}), MbResult::No);
    // The carriage return in the text is shown as a line break.
    EXPECT_EQ(shown, QStringLiteral("one\ntwo"));
}

// Qt's own dialogs read in Korean once the programs' translation is
// installed: the colour picker's buttons and labels, a message box's buttons.
TEST(Translation, QtsOwnDialogsReadInKorean)
{
    std::vector<std::string> traced;
    const auto trace = [&traced](std::string_view line) { traced.emplace_back(line); };
    // A second install also succeeds and adds no second translator, and a successful load writes
    // nothing to the trace.
    ASSERT_TRUE(platform::qt::installKoreanTranslation(trace));
    EXPECT_TRUE(platform::qt::installKoreanTranslation(trace));
    EXPECT_EQ(qApp->findChildren<QTranslator*>().size(), 1);
    EXPECT_TRUE(traced.empty());

    QColorDialog colour;
    // The non-native colour dialog builds its own Qt widgets, so its buttons and labels can be
    // found and their texts checked.
    colour.setOption(QColorDialog::DontUseNativeDialog);
    auto* buttons = colour.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QStringList texts;
    for (QAbstractButton* b : colour.findChildren<QAbstractButton*>())
        texts << b->text();
    for (QLabel* l : colour.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("확인"));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("취소"));
    const QString all = texts.join(QLatin1Char('|'));
    EXPECT_TRUE(texts.contains(QStringLiteral("기본 색상(&B)"))) << all.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("화면 색상 선택(&P)"))) << all.toStdString();

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("예(&Y)"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("아니요(&N)"));
    // The other tests of this program see Qt's own texts.
    delete qApp->findChild<QTranslator*>();
}

TEST(Translation, AMissingTranslationLeavesOneTraceLineNamingTheFile)
{
    // A folder without the translation, as on a machine without Qt's Korean
    // translations.
    const std::string empty = kivtest::runtimeDir() + "/no-translations";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(empty)));
    std::vector<std::string> traced;
    // Loading from a folder without the file fails and leaves exactly one trace line, which says
    // NOT LOADED and names qtbase_ko.qm in that folder.
    EXPECT_FALSE(platform::qt::installKoreanTranslation(
        [&traced](std::string_view line) { traced.emplace_back(line); }, empty));
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find("NOT LOADED"), std::string::npos) << traced[0];
    EXPECT_NE(traced[0].find(empty + "/qtbase_ko.qm"), std::string::npos) << traced[0];
    // No translator is left, which also depends on the previous test having deleted its own, so
    // Qt's English button text appears.
    EXPECT_TRUE(qApp->findChildren<QTranslator*>().empty());

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
}

TEST(Sound, PlayersRecordAndFailOnlyForMissingFiles)
{
    const std::string wav = kivtest::runtimeDir() + "/a.wav";
    std::ofstream(wav) << "RIFF";
    auto recorder = std::make_shared<RecordingSoundPlayer>();
    setSoundPlayer(recorder);
    // The recording player takes every path, the missing one too, yet play still returns false for
    // a file that does not exist, and stop is counted.
    EXPECT_TRUE(sound().play(wav));
    EXPECT_FALSE(sound().play(kivtest::runtimeDir() + "/missing.wav"));
    sound().stop();
    EXPECT_EQ(recorder->played(), (std::vector<std::string>{wav, kivtest::runtimeDir() + "/missing.wav"}));
    EXPECT_EQ(recorder->stops(), 1);
    // nullptr puts back the default player, which with KIV_SOUND_LOG set writes each played path
    // as one line.
    setSoundPlayer(nullptr);

    const std::string log = kivtest::runtimeDir() + "/sounds.log";
    ::setenv("KIV_SOUND_LOG", log.c_str(), 1);
    EXPECT_TRUE(sound().play(wav));
    ::unsetenv("KIV_SOUND_LOG");
    EXPECT_EQ(slurp(log), wav + "\n");

    ::setenv("KIV_SOUND", "off", 1);
    // With KIV_SOUND set to off nothing is heard, but play still reports whether the file exists.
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
