// The embedded form and its data module: panel switches, the main settings
// file, what the start message reads, and the active-cell notice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "DMain.h"
#include "HostCommon.h"
#include "UChartFormMgr.h"
#include "UChartLib.h"
#include "UKivChartUtil.h"
#include "UMain.h"
#include "host_fixture.h"
#include "platform/qt.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& File)
{
    std::ifstream in(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The whole layout with its grid's counts replaced.
std::string GridOf(std::string Layout, const std::string& Cols, const std::string& Rows)
{
    for (const auto& [name, value] : {std::pair{"ColCount=\"2\"", Cols}, std::pair{"RowCount=\"2\"", Rows}}) {
        const std::size_t at = Layout.find(name);
        EXPECT_NE(at, std::string::npos) << name;
        if (at != std::string::npos)
            Layout.replace(at, std::strlen(name), std::string(name, std::strchr(name, '=') + 1) + "\"" + value + "\"");
    }
    return Layout;
}

// Trace lines of the library, kept.
struct Traces : ILogViewerSender {
    Traces() : Previous(SetLogViewerSender(this)) {}
    ~Traces() override { SetLogViewerSender(Previous); }
    void Send(std::string_view Cp949Text) override { Lines.emplace_back(Cp949Text); }
    std::string All() const
    {
        std::string all;
        for (const std::string& line : Lines)
            all += line + "\n";
        return all;
    }
    std::vector<std::string> Lines;
    ILogViewerSender* Previous;
};

// A data folder of its own under the test program's folder, and a host
// window that records the notices.
struct MainFormFixture : ::testing::Test {
    void SetUp() override
    {
        platform::qt::install();
        ChartLib().Reset();
        ChartLib().SubPath = "host-test-" + std::to_string(getpid());
        ChartLib().MaxChartCount = 4;
        platform::ui::setMessageBoxHandler([](const platform::ui::MbRequest&) { return platform::ui::MbResult::Ok; });
        host = std::make_unique<QWidget>();
        window = platform::qt::createWindowFor(host.get(), {"Probe", "host", false}, [this](const platform::Message& m) {
            if (m.msg == zelhost::WM_CHART_NOTIFY)
                notices.emplace_back(static_cast<int>(m.wParam),
                                     m.wParam == zelhost::CHN_VIEW_COUNT ? std::to_string(m.lParam)
                                                                          : std::string(m.pointer<const char>()));
            return std::intptr_t{0};
        });
    }
    void TearDown() override
    {
        form.reset();
        window.destroy();
        host.reset();
        if (!folder.empty())
            fs::remove_all(folder);
        ChartLib().Reset();
        platform::ui::setMessageBoxHandler({});
    }
    TfrmMain& Make()
    {
        form = std::make_unique<TfrmMain>();
        form->SetParentHandle(window.handle());
        folder = form->dmMain()->Path();
        return *form;
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(fs::path(folder) / name) << text; }

    std::unique_ptr<QWidget> host;
    platform::Window window;
    std::unique_ptr<TfrmMain> form;
    std::string folder;
    std::vector<std::pair<int, std::string>> notices;
};

}  // namespace

TEST_F(MainFormFixture, ChangeAttrTogglesThePanels)
{
    TfrmMain& f = Make();
    EXPECT_EQ(f.pan_Prop->maximumWidth(), 169);
    EXPECT_EQ(f.ChangeAttr(0, 0, 0), 0);
    EXPECT_EQ(f.pan_Prop->maximumWidth(), 0);
    f.ChangeAttr(0, 0, 0);
    EXPECT_EQ(f.pan_Prop->maximumWidth(), 160);
    f.ChangeAttr(0, 1, 0);
    EXPECT_EQ(f.pan_Tool->maximumHeight(), 0);
    f.ChangeAttr(0, 1, 0);
    EXPECT_EQ(f.pan_Tool->maximumHeight(), 23);
    EXPECT_EQ(f.ChangeAttr(1, 0, 0), 0);
    EXPECT_EQ(f.ChangeAttr(0, 3, 0), 0);
    EXPECT_EQ(f.pan_Prop->maximumWidth(), 160);
}

TEST_F(MainFormFixture, MainSettingsRoundTripAndDefaults)
{
    TfrmMain& f = Make();
    f.FormShow();
    f.ChangeAttr(0, 2, 0);   // price strip hidden
    f.ChartMgr().ShareType = kSharePeriod;
    f.dmMain()->AutoSave();
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_file((fs::path(folder) / "ZOLCHART.XML").c_str()));
    pugi::xml_node main = xml.child("root").child("MAIN");
    std::vector<std::string> attrs;
    for (pugi::xml_attribute a : main.attributes())
        attrs.push_back(std::string(a.name()) + "=" + a.value());
    EXPECT_EQ(attrs, (std::vector<std::string>{"PROP=-1", "TOOL=-1", "PRICE=0", "ALARM=0", "SHARE=2"}));
    EXPECT_TRUE(xml.child("root").child("TOOLBAR"));

    // Missing attributes take their defaults; TOOL "0" hides the toolbar.
    Write("ZOLCHART.XML", "<root><MAIN TOOL=\"0\"/></root>");
    f.dmMain()->AutoLoad();
    EXPECT_EQ(f.pan_Tool->maximumHeight(), 0);
    EXPECT_EQ(f.pan_Prop->maximumWidth(), 160);
    EXPECT_EQ(f.pan_Price->maximumHeight(), 39);
    f.ChangeAttr(0, 1, 0);
    EXPECT_EQ(f.pan_Tool->maximumHeight(), 23);
}

TEST_F(MainFormFixture, StartMessageReadsOnlyTheDefaultLayoutWhenAlone)
{
    // Neither layout: nothing is read, the stored panel sizes stay.
    {
        TfrmMain& f = Make();
        Write("ZOLCHART.XML", "<root><MAIN PRICE=\"0\"/></root>");
        f.FormShow();
        QApplication::processEvents();
        EXPECT_EQ(f.pan_Price->maximumHeight(), 39);
        EXPECT_EQ(f.pan_Prop->maximumWidth(), 169);
        EXPECT_EQ(f.ChartMgr().CellCount(), 1);
        form.reset();
    }
    // Only the default layout: loaded as the layout, then the main settings.
    fs::remove(fs::path(folder) / "자동저장_V2.XML");
    Write("기본설정_V2.XML", "<root><ChartMgr ColCount=\"2\" RowCount=\"1\"/></root>");
    TfrmMain& f = Make();
    f.FormShow();
    EXPECT_EQ(f.ChartMgr().CellCount(), 1) << "the layout waits for the start message";
    QApplication::processEvents();
    EXPECT_EQ(f.ChartMgr().CellCount(), 2);
    EXPECT_EQ(f.pan_Price->maximumHeight(), 0);
    EXPECT_EQ(f.pan_Prop->maximumWidth(), 160);
    form.reset();
    EXPECT_TRUE(fs::exists(fs::path(folder) / "자동저장_V2.XML")) << "the form saved its layout when it went";
}

TEST_F(MainFormFixture, ActiveCellNoticeWithoutASeries)
{
    TfrmMain& f = Make();
    f.FormShow();
    ASSERT_TRUE(f.ChartMgr().ChangeGridCount(2, 1));
    notices.clear();
    f.ChartMgr().Items(1)->SetActive(true);
    QApplication::processEvents();
    ASSERT_GE(notices.size(), 2u);
    EXPECT_EQ(notices[0], std::make_pair(zelhost::CHN_ACTIVE_CHART, std::string("......")));
    EXPECT_EQ(notices[1].first, zelhost::CHN_VIEW_COUNT) << "the view count is posted after the notice";
}

// An auto-saved layout or main settings file that cannot be read is set
// aside, byte for byte, under a name that says so, never over an earlier
// one. The screen opens as without them: the default layout, the panels as
// stored. Once it is up one message names the layout set aside and where;
// the settings file gets a line in the log viewer and on standard error.
// Closing saves the layout anew and leaves the files set aside as they
// were.
TEST_F(MainFormFixture, UnreadableAutoLayoutAndSettingsAreSetAsideAndTheDefaultOpens)
{
    std::vector<std::string> said;
    platform::ui::setMessageBoxHandler([&](const platform::ui::MbRequest& r) {
        said.push_back(r.text);
        return platform::ui::MbResult::Ok;
    });
    pugi::xml_document grid;
    hosttest::WriteGrid2x2(grid);
    std::ostringstream whole;
    grid.save(whole);
    const std::string layout = whole.str();
    const std::string settings = "<?xml version=\"1.0\"?>\n<root><MAIN PROP=\"0\" PRICE=\"0\"/><TOOLBAR COUNT=\"0\"/></root>\n";
    struct Case {
        const char* what;
        std::string layout;   // 자동저장_V2.XML
        std::string settings; // ZOLCHART.XML
    };
    const std::vector<Case> cases = {
        {"empty", "", ""},
        {"cut", layout.substr(0, layout.size() / 2), settings.substr(0, settings.size() / 2)},
        {"not XML", std::string("\x89PNG\r\n\x1a\n\0\0 not a layout", 22), std::string("\0\1\2 binary", 9)},
        {"no grid or root element",
         "<?xml version=\"1.0\"?><root><Chart0X0 MARKET=\"1\" CODE=\"005930\" PERIOD=\"1\"/></root>",
         "<MAIN PROP=\"0\" PRICE=\"0\"/>"},
        // Whole layouts whose grid the screen cannot hold.
        {"a grid of 1000 x 1000", GridOf(layout, "1000", "1000"), ""},
        {"a grid of no column", GridOf(layout, "0", "2"), settings.substr(0, 10)},
    };
    std::map<fs::path, std::string> setAside; // every file set aside so far, with its bytes
    const auto freshlySetAside = [&](const std::string& stem) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(stem + ".unreadable-") && name.ends_with(".XML") && !setAside.count(entry.path()))
                found.push_back(entry.path());
        }
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        said.clear();
        Traces traces;
        TfrmMain& f = Make();
        Write("기본설정_V2.XML", "<root><ChartMgr ColCount=\"2\" RowCount=\"1\"/></root>");
        Write("자동저장_V2.XML", c.layout);
        Write("ZOLCHART.XML", c.settings);
        testing::internal::CaptureStderr();
        f.FormShow();
        EXPECT_TRUE(said.empty()) << "nothing is said before the screen is up";
        QApplication::processEvents();
        QApplication::processEvents();
        const std::string stderrText = testing::internal::GetCapturedStderr();

        EXPECT_EQ(f.ChartMgr().ColCount(), 2) << "the default layout opened";
        EXPECT_EQ(f.ChartMgr().RowCount(), 1);
        EXPECT_EQ(f.pan_Prop->maximumWidth(), 169) << "the panels as stored";
        EXPECT_EQ(f.pan_Price->maximumHeight(), 39);
        const std::vector<fs::path> layouts = freshlySetAside("자동저장_V2");
        const std::vector<fs::path> settingsFiles = freshlySetAside("ZOLCHART");
        ASSERT_EQ(layouts.size(), 1u);
        ASSERT_EQ(settingsFiles.size(), 1u);
        EXPECT_EQ(ReadAll(layouts[0]), c.layout);
        EXPECT_EQ(ReadAll(settingsFiles[0]), c.settings);
        EXPECT_FALSE(fs::exists(fs::path(folder) / "자동저장_V2.XML"));
        EXPECT_FALSE(fs::exists(fs::path(folder) / "ZOLCHART.XML"));
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(layouts[0].string()), std::string::npos) << said[0];
        // The cause is in the trader's words: Hangul, figures and signs,
        // no word of the XML library's own; only the names of the format and
        // of the grid's element stand as they are.
        const std::string lead = "따로 보관했습니다: ";
        const std::size_t from = said[0].find(lead);
        ASSERT_NE(from, std::string::npos) << said[0];
        std::string cause = said[0].substr(from + lead.size(), said[0].find('\r') - from - lead.size());
        EXPECT_FALSE(cause.empty());
        for (const std::string name : {"XML", "ChartMgr"})
            for (std::size_t at; (at = cause.find(name)) != std::string::npos;)
                cause.erase(at, name.size());
        EXPECT_TRUE(std::none_of(cause.begin(), cause.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); }))
            << said[0];
        EXPECT_EQ(said[0].find("ZOLCHART"), std::string::npos) << said[0];
        const std::string line = "MAIN SETTINGS NOT READ >> " + folder + "ZOLCHART.XML";
        EXPECT_NE(traces.All().find(platform::text::utf8ToCp949(line)), std::string::npos) << traces.All();
        EXPECT_NE(stderrText.find(line), std::string::npos) << stderrText;
        EXPECT_NE(stderrText.find(settingsFiles[0].string()), std::string::npos) << stderrText;

        form.reset();
        pugi::xml_document saved;
        std::string reason;
        EXPECT_TRUE(TChartFormMgr::ReadLayout(folder + "자동저장_V2.XML", saved, reason)) << reason;
        EXPECT_EQ(saved.child("root").child("ChartMgr").attribute("ColCount").as_int(), 2);
        setAside[layouts[0]] = c.layout;
        setAside[settingsFiles[0]] = c.settings;
        for (const auto& [file, bytes] : setAside)
            EXPECT_EQ(ReadAll(file), bytes) << file;
    }
}

// The trader keeps the auto-saved layout in a folder of their own and links
// it in. When that file cannot be read, it is set aside beside itself and
// named; the link stays, the default layout opens, and closing saves the
// layout into the trader's folder through the link.
TEST_F(MainFormFixture, AnUnreadableLinkedLayoutIsSetAsideBesideTheTradersOwnFile)
{
    std::vector<std::string> said;
    platform::ui::setMessageBoxHandler([&](const platform::ui::MbRequest& r) {
        said.push_back(r.text);
        return platform::ui::MbResult::Ok;
    });
    TfrmMain& f = Make();
    Write("기본설정_V2.XML", "<root><ChartMgr ColCount=\"2\" RowCount=\"1\"/></root>");
    const fs::path mine = fs::path(folder) / "mine", own = mine / "my-layout.xml";
    const fs::path link = fs::path(folder) / "자동저장_V2.XML";
    fs::create_directories(mine);
    const std::string cut = "<?xml version=\"1.0\"?>\n<root><ChartMgr ColCount=\"1\" Row";
    std::ofstream(own, std::ios::binary) << cut;
    fs::create_symlink("mine/my-layout.xml", link);
    const auto named = [](const fs::path& dir, const std::string& lead) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().starts_with(lead))
                found.push_back(entry.path());
        return found;
    };

    testing::internal::CaptureStderr();
    f.FormShow();
    QApplication::processEvents();
    QApplication::processEvents();
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.ChartMgr().ColCount(), 2) << "the default layout opened";
    EXPECT_EQ(f.ChartMgr().RowCount(), 1);
    const std::vector<fs::path> aside = named(mine, "my-layout.unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].extension(), ".xml");
    EXPECT_EQ(ReadAll(aside[0]), cut);
    EXPECT_FALSE(fs::exists(own));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(link), "mine/my-layout.xml");
    EXPECT_EQ(named(folder, "자동저장_V2.unreadable-"), std::vector<fs::path>{});
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("보관한 파일: " + aside[0].string()), std::string::npos) << said[0];
    EXPECT_NE(stderrText.find("set aside as " + aside[0].string()), std::string::npos) << stderrText;

    form.reset();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    pugi::xml_document saved;
    std::string reason;
    EXPECT_TRUE(TChartFormMgr::ReadLayout(own.string(), saved, reason)) << reason;
    EXPECT_EQ(saved.child("root").child("ChartMgr").attribute("ColCount").as_int(), 2);
    EXPECT_EQ(ReadAll(aside[0]), cut);
}
