// The embedded form and its data module: panel switches, the main settings
// file, what the start message reads, and the active-cell notice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>

#include <filesystem>
#include <fstream>

#include "DMain.h"
#include "HostCommon.h"
#include "UChartFormMgr.h"
#include "UChartLib.h"
#include "UMain.h"
#include "host_fixture.h"
#include "platform/qt.h"

namespace fs = std::filesystem;

namespace {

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
