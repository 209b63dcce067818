// The main form: the start check against the launcher's event, the chart
// library's notices, the screen messages and the shut-down order.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <type_traits>

#include <unistd.h>

#include <zlib.h>

#include "../client/FakeWindows.h"
#include "full_disk.h"
#include "MarketData.h"
#include "ScreenFixture.h"
#include "U9140.h"
#include "U9140Config.h"
#include "UCodeSearch.h"
#include "UKivCodeEdit.h"
#include "platform/fs.h"
#include "platform/kobj.h"
#include "platform/lib.h"
#include "platform/qt.h"
#include "platform/ui.h"
#include "wheel.h"

using screentest::RecordingComMgr;

namespace {

struct MainForm : ::testing::Test {
    void SetUp() override
    {
        platform::qt::install();
        fakechart::calls().clear();
        platform::ui::setMessageBoxHandler([this](const platform::ui::MbRequest& r) {
            boxes.push_back(r.text);
            return platform::ui::MbResult::Ok;
        });
        com = new RecordingComMgr();
        form = new Tfrm9140(com);
    }
    void TearDown() override
    {
        fakechart::notices() = nullptr;
        delete form;
        platform::ui::setMessageBoxHandler({});
        // A quit queued by a failed start check finds no loop to end.
        QCoreApplication::processEvents();
        if (!chartData.empty())
            std::filesystem::remove_all(chartData);
    }
    // The chart library stand-in, loaded the way the start timer loads it.
    void loadChart()
    {
        ASSERT_TRUE(form->ChartMgr()->InitializeWith(fakechart::lookup()));
        form->ChartMgr()->LoadForm(1, form->Handle(), "");
        fakechart::calls().clear();
    }
    std::intptr_t notify(std::uint32_t msg, std::intptr_t wParam, const char* text)
    {
        platform::Message m;
        m.msg = msg;
        m.wParam = wParam;
        m.lParam = reinterpret_cast<std::intptr_t>(text);
        return form->WndProc(m);
    }

    // The form started by the launcher, on the screen and active, the way a
    // trader has it; the chart library stand-in is bound once the start
    // timer has run.
    void showStarted()
    {
        started = platform::kobj::Event::create("EVENT_KIVTS", platform::kobj::Event::Reset::Manual, false);
        ASSERT_TRUE(started);
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->StartPending(); }));
        loadChart();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form; }));
    }
    // Started as showStarted() does, with a stock master of 삼성전자 and
    // SK하이닉스, the code box's lists in a folder of the test, and the
    // library's notices reaching the form.
    void startWithStocks()
    {
        const std::filesystem::path folder = lists.path().toStdString();
        screentest::WriteMaster(folder / "mst" / kivmaster::KospiFile,
                                {{"005930", "삼성전자"}, {"000660", "SK하이닉스"}}, 6);
        form->DataModule()->ReadMasters(folder);
        showStarted();
        form->Control()->CodeBox()->SetPath(lists.path());
        receiveNotices();
    }
    // Started with stocks, the day chart of 삼성전자 the active one, and the
    // code box focused with its text selected. The widget returned, a cell
    // of the chart library's form, stands for a chart the user clicks.
    QWidget* startOnTheDayChart()
    {
        startWithStocks();
        form->ChangeMarket(1, "005930", "삼성전자", false);
        fakechart::notices()(ZC_CHN_ACTIVE_CHART, "1.005930.1.0.삼성전자.800.");
        auto* cell = new QWidget(form->ChartPanel());
        cell->setGeometry(0, 0, 100, 100);
        cell->show();
        TKivCodeEdit* box = form->Control()->CodeBox();
        box->setFocus();
        box->selectAll();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }));
        return cell;
    }
    // The library's notices reach the form as the library sends them.
    void receiveNotices()
    {
        fakechart::notices() = [this](int code, const std::string& text) {
            std::string buffer = platform::text::utf8ToCp949(text);
            buffer.resize(ZC_NOTIFY_BUFFER_SIZE, '\0');
            notify(ZC_WM_CHART_NOTIFY, code, buffer.c_str());
        };
    }

    std::vector<std::string> boxes;
    std::filesystem::path chartData; // the chart library's data folder, when the test made one
    QTemporaryDir lists;           // startWithStocks(): masters and code lists
    platform::kobj::Event started; // the launcher's event
    RecordingComMgr* com = nullptr;
    Tfrm9140* form = nullptr;
};

// Packs data the way gzip does.
std::string Gzip(const std::string& text)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, text.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Field n (from 0) of a ChangeCode call: "form|type|market|code|period|step|...".
std::string ChangeCodeField(const std::string& call, int n)
{
    std::size_t at = 0;
    for (int i = 0; i < n; ++i)
        at = call.find('|', at) + 1;
    return call.substr(at, call.find('|', at) - at);
}

// The code of a ChangeCode call.
std::string ChartedCode(const std::string& call) { return ChangeCodeField(call, 3); }

} // namespace

TEST_F(MainForm, WithoutTheLaunchersEventTheProgramEnds)
{
    form->show();
    EXPECT_EQ(boxes, std::vector<std::string>{"로그인이 정상적이 않습니다 !"});
    EXPECT_FALSE(form->HoldsMutex());
    EXPECT_FALSE(form->StartPending());
}

TEST_F(MainForm, TheLaunchersEventIsSignalledAndTheChartLoadsLater)
{
    platform::kobj::Event launcher =
        platform::kobj::Event::create("EVENT_KIVTS", platform::kobj::Event::Reset::Manual, false);
    ASSERT_TRUE(launcher);
    form->show();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(launcher.wait(std::chrono::milliseconds(0)), platform::kobj::WaitResult::Signalled);
    EXPECT_TRUE(form->HoldsMutex());
    EXPECT_TRUE(platform::kobj::Mutex::open("MUTEX_KIVTS"));
    // Off screen until the start timer has loaded the chart.
    EXPECT_TRUE(form->StartPending());
    EXPECT_EQ(form->pos().x(), -2000);
}

TEST_F(MainForm, ChartNoticesGoToTheRouterTheBarOrNowhere)
{
    loadChart();
    const char key[100] = "1.005930.1.0..300.";
    notify(ZC_WM_CHART_NOTIFY, 3, key);
    notify(ZC_WM_CHART_NOTIFY, 1, "1.005930.0.0..0.");
    for (const int ignored : {5, 12, 13, 0, 7})
        notify(ZC_WM_CHART_NOTIFY, ignored, key);
    EXPECT_EQ(com->sent, (std::vector<std::string>{"RQ TRN03001 1|005930|5|1|1|300", "SB TRN02001 005930"}));

    notify(ZC_WM_CHART_NOTIFY, 10, reinterpret_cast<const char*>(250));
    EXPECT_EQ(form->Control()->ViewCount(), 250);

    com->sent.clear();
    const std::string strategy = platform::text::utf8ToCp949("골든크로스");
    notify(ZC_WM_CHART_NOTIFY, 14, strategy.c_str());
    EXPECT_EQ(com->sent, std::vector<std::string>{"RQ TRN05002 1|1|골든크로스"});
}

TEST_F(MainForm, SetupMessagesTakeOnlyPlainNames)
{
    loadChart();
    const std::string folder = form->DataModule()->TRMgr()->Path();
    notify(WM_SCREEN_SAVESETUP, 0, nullptr);
    notify(WM_SCREEN_SAVESETUP, 0, "  abc  ");
    notify(WM_SCREEN_LOADSETUP, 0, "abc");
    for (const char* bad : {"../x", "a/b", "a\\b", "   ", "..", "x\ty"}) {
        notify(WM_SCREEN_SAVESETUP, 0, bad);
        notify(WM_SCREEN_LOADSETUP, 0, bad);
    }
    EXPECT_EQ(fakechart::calls(), (std::vector<std::string>{"Save 4242|" + folder + "/INF/abc.GSV",
                                                            "Load 4242|" + folder + "/user/abc.GSV"}));
}

// The chart library's form fills the chart panel: after each resize of the
// window or of the form panel (the frame's resize message) it is given the
// panel's whole size, from its top-left corner.
TEST_F(MainForm, ChartFormFollowsTheChartPanelsSize)
{
    platform::kobj::Event launcher =
        platform::kobj::Event::create("EVENT_KIVTS", platform::kobj::Event::Reset::Manual, false);
    ASSERT_TRUE(launcher);
    form->show();
    loadChart();
    auto lastSize = [] {
        const std::vector<std::string> sizes = fakechart::of("SizeForm");
        return sizes.empty() ? std::string("none") : sizes.back();
    };
    auto panelSize = [this] {
        const QWidget* panel = form->ChartPanel();
        return "4242|0|0|" + std::to_string(panel->width()) + "|" + std::to_string(panel->height());
    };
    // The new size reaches the panels through the event loop (window system,
    // then layout passes).
    auto settle = [&](QSize size) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((form->size() != size || form->ChartPanel()->width() != size.width() || lastSize() != panelSize()) &&
               std::chrono::steady_clock::now() < until)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    for (const QSize size : {QSize(1280, 800), QSize(900, 600)}) {
        fakechart::calls().clear();
        form->resize(size);
        settle(size);
        EXPECT_EQ(form->ChartPanel()->width(), size.width());
        EXPECT_LT(form->ChartPanel()->height(), size.height());
        EXPECT_EQ(lastSize(), panelSize()) << size.width();
    }
    fakechart::calls().clear();
    platform::Message m;
    m.msg = WM_SCREEN_RESIZE;
    m.wParam = 1100;
    m.lParam = 700;
    form->WndProc(m);
    settle(QSize(1100, 700));
    EXPECT_EQ(form->size(), QSize(1100, 700));
    EXPECT_EQ(form->FormPanel()->size(), QSize(1100, 700));
    EXPECT_EQ(form->ChartPanel()->width(), 1100);
    EXPECT_EQ(lastSize(), panelSize());
}

TEST_F(MainForm, MarketMenuAndNoticesSetTheMarketButton)
{
    EXPECT_EQ(form->MarketTag(), 1);
    // A sector code shown while on stocks changes only the code.
    form->ChangeMarket(2, "001", "KOSPI", false);
    EXPECT_EQ(form->MarketButton()->text(), QStringLiteral("주식"));
    EXPECT_EQ(form->Control()->Code(), "001");
    for (const auto& [market, caption] : {std::pair{4, "선옵"}, {3, "KSQ"}, {2, "KSP"}, {8, "해선"}, {5, "해외"},
                                          {1, "주식"}, {6, "주식"}}) {
        form->ChangeMarket(market, "", "", false);
        EXPECT_EQ(form->MarketButton()->text(), QString::fromUtf8(caption)) << market;
        EXPECT_EQ(form->MarketTag(), market);
        EXPECT_EQ(form->Control()->Market(), market);
    }
}

// Shut-down: every subscription is cancelled before the chart library's
// form is freed; a notice the library sends while its form goes is ignored.
TEST_F(MainForm, ShutDownCancelsSubscriptionsThenFreesTheChart)
{
    loadChart();
    notify(ZC_WM_CHART_NOTIFY, 1, "1.005930.0.0..0.");
    notify(ZC_WM_CHART_NOTIFY, 1, "3.201.0.0..0.4");
    com->mirror = true;
    delete form;
    form = nullptr;
    EXPECT_EQ(fakechart::calls(),
              (std::vector<std::string>{"SBC TRN02001 005930", "SBC TRN02002 201", "FreeForm 4242"}));
}

// A trader types a code at an ordinary pace. The first three characters name
// a sector index, whose chart loads while the next keys arrive; when it has
// loaded the library tells the host its active chart again. No key is lost,
// and the chart that stays is the one of the code typed.
TEST_F(MainForm, KeysTypedWhileAChartLoadsAreKept)
{
    startWithStocks();
    form->ChangeMarket(1, "000660", "SK하이닉스", false);
    TKivCodeEdit* box = form->Control()->CodeBox();
    box->setFocus();
    box->selectAll();
    fakechart::calls().clear();

    for (const char key : std::string("005930")) {
        QTest::keyClick(form->windowHandle(), key);
        QTest::qWait(50);   // the trader's pace, the scenario itself: the loop runs between keys
        if (key == '9') {
            // The bars of 음식료 (005) arrive after the fourth key.
            kivservers::TRRecord bars(*form->DataModule()->TRMgr()->RQList.FindTRItem("TRN03001"));
            bars.set("시장", "2");
            bars.set("종목코드", "005");
            bars.set("주기", "5");
            bars.set("기간", "1");
            bars.addRow() = {{"날짜", "20240105"}, {"종가", "123456"}};
            screentest::deliverTo(*form->DataModule(), "TRN03001", bars.bytes());
            ASSERT_FALSE(fakechart::of("UpdateChart").empty());
        }
    }
    EXPECT_EQ(box->text(), "005930");
    const std::vector<std::string> changes = fakechart::of("ChangeCode");
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), "4242|1|1|005930|1|0|0|1000|삼성전자|");
    EXPECT_EQ(fakechart::active().code, "005930");
    EXPECT_EQ(form->Control()->CodeName(), "삼성전자");
}

// A trader starts a code, then clicks another chart instead: the chart
// clicked becomes the active one and its code replaces the half-typed one,
// so that a period button afterwards charts that code and the history gains
// no entry for what was typed. A load of the active chart that finishes
// while keys arrive still keeps them.
TEST_F(MainForm, AClickOnAnotherChartShowsItsCodeOverAHalfTypedOne)
{
    // The cell stands for the 5-minute chart beside the day chart.
    QWidget* cell = startOnTheDayChart();
    TKivCodeEdit* box = form->Control()->CodeBox();

    QTest::keyClick(form->windowHandle(), '0');
    ASSERT_EQ(box->text(), "0");
    // The day chart's data arrive while the user types: the key stays.
    fakechart::notices()(ZC_CHN_ACTIVE_CHART, "1.005930.1.0.삼성전자.800.");
    EXPECT_EQ(box->text(), "0");

    // The press on the cell makes the library tell its new active chart.
    QTest::mouseClick(cell, Qt::LeftButton);
    fakechart::notices()(ZC_CHN_ACTIVE_CHART, "1.005930.5.5.삼성전자.800.");
    EXPECT_EQ(box->text(), "005930");
    EXPECT_EQ(form->Control()->CodeName(), "삼성전자");

    fakechart::calls().clear();
    form->Control()->Domestic()->ClickPeriod(2);
    const std::vector<std::string> changes = fakechart::of("ChangeCode");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back(), "4242|2|1|005930|2|0|0|800|삼성전자|");
    for (const QString& line : ReadCodeListFile(box->HistFile()))
        EXPECT_FALSE(line.startsWith(QStringLiteral("0="))) << line.toStdString();
}

// A trader starts a code, then changes the period or the step from the
// keyboard, with no mouse press in between. The change is one of the active
// chart: its own code is charted and shown in the box, and the history
// gains no entry for the digits typed.
TEST_F(MainForm, APeriodOrStepChangeAfterHalfTypingChartsTheActiveCode)
{
    startOnTheDayChart();
    TKivCodeEdit* box = form->Control()->CodeBox();
    TfrmControl01* bar = form->Control()->Domestic();
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"주", [&] { QTest::keyClick(bar->PeriodButton(2), Qt::Key_Space); }},
        {"step 15", [&] { QTest::keyClick(bar->StepButton(15), Qt::Key_Space); }},
        {"step box 10", [&] {
             bar->cb_CandleCnt->lineEdit()->selectAll();
             QTest::keyClicks(bar->cb_CandleCnt->lineEdit(), "10");
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        box->selectAll();
        QTest::keyClick(form->windowHandle(), '3');
        QTest::keyClick(form->windowHandle(), '4');
        ASSERT_EQ(box->text(), "34");
        fakechart::calls().clear();
        change();
        const std::vector<std::string> charted = fakechart::of("ChangeCode");
        ASSERT_FALSE(charted.empty());
        for (const std::string& call : charted)
            EXPECT_EQ(ChartedCode(call), "005930") << call;
        EXPECT_EQ(box->text(), "005930");
        EXPECT_EQ(form->Control()->CodeName(), "삼성전자");
        for (const QString& line : ReadCodeListFile(box->HistFile()))
            EXPECT_EQ(line.toStdString(), "005930=삼성전자");
    }
    EXPECT_EQ(fakechart::of("ChangeCode").back(), "4242|2|1|005930|5|10|0|800|삼성전자|");
}

// A trader types digits, then clicks the chart that is already active: no
// active-chart notice follows, yet the typing ends and the box shows that
// chart's code again. A press in the box's own name list belongs to the
// typing: the name typed stays, and the entry pressed is charted.
TEST_F(MainForm, APressOnTheActiveChartRestoresItsCode)
{
    // The cell stands for the day chart itself.
    QWidget* cell = startOnTheDayChart();
    TKivCodeEdit* box = form->Control()->CodeBox();

    QTest::keyClick(form->windowHandle(), '0');
    QTest::keyClick(form->windowHandle(), '0');
    ASSERT_EQ(box->text(), "00");
    fakechart::calls().clear();
    QTest::mouseClick(cell, Qt::LeftButton);
    EXPECT_EQ(box->text(), "005930");
    EXPECT_EQ(form->Control()->CodeName(), "삼성전자");
    EXPECT_TRUE(fakechart::of("ChangeCode").empty());

    box->selectAll();
    QTest::keyClick(form->windowHandle(), 'S');
    QTest::keyClick(form->windowHandle(), 'K');
    TfrmCodeEditScan* scan = box->ScanPopup();
    ASSERT_TRUE(scan->isVisible());
    QTreeWidget* list = scan->List();
    const QRect row = list->visualItemRect(list->topLevelItem(scan->Selected() - 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(box->text(), "SK");
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(box->text(), "000660");
    const std::vector<std::string> changes = fakechart::of("ChangeCode");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back(), "4242|1|1|000660|1|0|0|800|SK하이닉스|");
}

// The step boxes of both period bars. What the program writes into a box
// (the step of a chart the library tells, a period button's "30") and the
// focus moving into or out of it change no chart: a click on the count box
// or the code box, Tab, a dialog taking the window, Enter on the step the
// chart has, a wheel over the box the trader did not click, and the box's
// bar hidden when a chart of the other market group becomes the active one.
// A step typed or an entry chosen changes the active chart once, with that
// chart's own market and code, a step below 1 as 1 and one above 500 as
// 500, which the box shows (500 at once, 1 once the trader leaves it); the
// lists keep their fixed entries.
TEST_F(MainForm, OnlyTheTradersOwnStepChangesAChart)
{
    // A cell of the chart library's form, for a chart the trader clicks: it
    // takes no focus.
    startWithStocks();
    auto* cell = new QWidget(form->ChartPanel());
    cell->setGeometry(0, 0, 100, 100);
    cell->show();
    TfrmControl* control = form->Control();
    struct Bar {
        const char* name;
        const char* minuteChart; // the library's notice of a minute chart (%1: its step)
        const char* dayChart;    // and of the day chart clicked after it
        const char* otherGroup;  // a day chart of the other bar's markets
        const char* charted;     // market|code of the day chart
        QComboBox* box;
        QLineEdit* count;
        QStringList entries;
    };
    const QStringList domestic = {"1", "2", "3", "5", "10", "15", "20", "30", "60", "90", "120"};
    const QStringList overseas = {"1", "2", "3", "5", "10", "15", "20", "30", "60", "120"};
    const Bar bars[] = {
        {"domestic", "1.005930.5.%1.삼성전자.800.", "1.000660.1.0.SK하이닉스.800.", "5.DJI@DJI.1.0.다우존스.2000.",
         "1|000660", control->Domestic()->cb_CandleCnt, control->Domestic()->edt_TotalCnt, domestic},
        {"overseas", "5.NAS@IXIC.5.%1.나스닥.2000.", "5.DJI@DJI.1.0.다우존스.2000.", "1.000660.1.0.SK하이닉스.800.",
         "5|DJI@DJI", control->Overseas()->cb_CandleCnt, control->Overseas()->edt_TotalCnt, overseas},
    };
    const auto notice = [](const char* text) { fakechart::notices()(ZC_CHN_ACTIVE_CHART, text); };
    const auto entries = [](QComboBox* box) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items.push_back(box->itemText(i));
        return items;
    };
    // "type|market|code|period|step" of each chart change since the last call.
    const auto sent = [] {
        std::vector<std::string> out;
        for (std::string call : fakechart::of("ChangeCode")) {
            call = call.substr(call.find('|') + 1);
            std::size_t at = 0;
            for (int i = 0; i < 5; ++i)
                at = call.find('|', at) + 1;
            out.push_back(call.substr(0, at - 1));
        }
        fakechart::calls().clear();
        return out;
    };
    const auto clickIn = [](const Bar& b) { ASSERT_TRUE(testwheel::clickInto(b.box)); };
    // The chart clicked is the day chart; after the first path of a bar, a
    // minute chart was the active one before it, its step another one each
    // time (the domestic bar shows it).
    int minuteSteps = 0;
    const auto start = [&](const Bar& b, bool afterAMinuteChart) {
        control->CodeBox()->setFocus();
        QCoreApplication::processEvents();
        if (afterAMinuteChart) {
            static const int steps[] = {5, 15, 2, 30, 1, 20, 3, 60};
            const int step = steps[minuteSteps++ % std::size(steps)];
            notice(QString::fromUtf8(b.minuteChart).arg(step).toStdString().c_str());
        }
        QTest::mouseClick(cell, Qt::LeftButton);
        notice(b.dayChart);
        sent();
        ASSERT_EQ(control->Period(), 1);
    };

    struct Path {
        const char* name;
        std::function<void(const Bar&)> act;
    };
    const Path nothingChanges[] = {
        {"a click on the count box", [&](const Bar& b) {
             clickIn(b);
             QTest::mouseClick(b.count, Qt::LeftButton);
         }},
        {"a click on the code box", [&](const Bar& b) {
             clickIn(b);
             QTest::mouseClick(control->CodeBox(), Qt::LeftButton);
         }},
        {"Tab", [&](const Bar& b) {
             clickIn(b);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         }},
        {"a dialog takes the window", [&](const Bar& b) {
             clickIn(b);
             QDialog dialog(form);
             dialog.show();
             dialog.activateWindow();
             ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
             dialog.close();
             form->activateWindow();
             ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form; }));
         }},
        {"Enter twice", [&](const Bar& b) {
             clickIn(b);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         }},
        {"a wheel over the box not clicked", [&](const Bar& b) { testwheel::notch(b.box); }},
        {"a chart of the other market group clicked", [&](const Bar& b) {
             clickIn(b);
             QTest::mouseClick(cell, Qt::LeftButton);
             notice(b.otherGroup);
             EXPECT_EQ(control->Period(), 1);
         }},
    };
    struct Change {
        const char* name;
        std::function<void(const Bar&)> act;
        std::vector<const char*> steps; // the steps sent, in minutes
        const char* shown;              // the box's text then
    };
    const auto choose = [](const Bar& b, const char* entry) {
        b.box->showPopup();
        QAbstractItemView* list = b.box->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
        const QRect row = list->visualRect(b.box->model()->index(b.box->findText(entry), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
        // Offscreen, the window is not made active again by itself.
        b.box->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return b.box->hasFocus(); }));
    };
    const Change changes[] = {
        {"7 typed, then Enter twice and Tab", [&](const Bar& b) {
             clickIn(b);
             b.box->lineEdit()->selectAll();
             QTest::keyClicks(QApplication::focusWidget(), "7");
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         }, {"7"}, "7"},
        {"15 typed, then a click on the count box", [&](const Bar& b) {
             clickIn(b);
             b.box->lineEdit()->selectAll();
             QTest::keyClicks(QApplication::focusWidget(), "15");
             QTest::mouseClick(b.count, Qt::LeftButton);
         }, {"1", "15"}, "15"},
        // No chart has bars of 0 minutes, nor of more than 500.
        {"0 typed, then Tab", [&](const Bar& b) {
             clickIn(b);
             b.box->lineEdit()->selectAll();
             QTest::keyClicks(QApplication::focusWidget(), "0");
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         }, {"1"}, "1"},
        {"9999 typed", [&](const Bar& b) {
             clickIn(b);
             b.box->lineEdit()->selectAll();
             QTest::keyClicks(QApplication::focusWidget(), "9999");
         }, {"9", "99", "500"}, "500"},
        {"entry 10 chosen, chosen again, then Enter and Tab", [&](const Bar& b) {
             clickIn(b);
             choose(b, "10");
             choose(b, "10");
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         }, {"10"}, "10"},
        {"entry 5 chosen, then a wheel notch over the box", [&](const Bar& b) {
             clickIn(b);
             choose(b, "5");
             testwheel::notch(b.box);
         }, {"5", "10"}, "10"},
    };

    for (const Bar& b : bars) {
        SCOPED_TRACE(b.name);
        bool first = true;
        for (const Path& path : nothingChanges) {
            SCOPED_TRACE(path.name);
            start(b, !first);
            first = false;
            path.act(b);
            QCoreApplication::processEvents();
            EXPECT_EQ(sent(), std::vector<std::string>{});
            EXPECT_EQ(control->Period(), 1);
            EXPECT_EQ(entries(b.box), b.entries);
        }
        for (const Change& change : changes) {
            SCOPED_TRACE(change.name);
            start(b, true);
            change.act(b);
            QCoreApplication::processEvents();
            std::vector<std::string> expected;
            for (const char* step : change.steps)
                expected.push_back(std::string("2|") + b.charted + "|5|" + step);
            EXPECT_EQ(sent(), expected);
            EXPECT_EQ(control->Period(), 5);
            EXPECT_EQ(b.box->currentText().toStdString(), change.shown);
            EXPECT_EQ(entries(b.box), b.entries);
        }
    }
}

// Whatever keys spell the step, from a 30-minute chart, the chart gets the
// number the box's text spells: an emptied box or a 0 asks for 1 without
// putting a 1 into the text for the next digit to join, every change asks
// once, and the box shows the chart's step once the trader leaves it, by
// Tab or by a click on a chart; then no key reaches the box. A wheel notch
// over a typed step that is no entry of the list turns to the nearest entry
// in its direction, and past the list's end to nothing.
TEST_F(MainForm, TheChartGetsTheStepTheTradersKeysSpell)
{
    startWithStocks();
    // A cell of the chart library's form: it takes no focus.
    auto* cell = new QWidget(form->ChartPanel());
    cell->setGeometry(0, 0, 100, 100);
    cell->show();
    TfrmControl* control = form->Control();
    struct Row {
        // "^A" Ctrl+A, "End", "Home", "BS", "Del", "Down" (to wherever the
        // keyboard goes), "Chart" (a press on a chart), "WheelDown",
        // "WheelUp" (a notch over the box) or digits
        const char* keys;
        bool overseas;
        std::vector<const char*> steps; // the steps asked, in minutes
        const char* typed;              // the box's text after the last key
        const char* shown;              // and once the focus has moved on
    };
    const Row rows[] = {
        {"^A 0 5", false, {"1", "5"}, "05", "5"},
        {"^A 0 0", false, {"1"}, "00", "1"},
        {"^A BS 3", false, {"1", "3"}, "3", "3"},
        {"End BS BS 5", false, {"3", "1", "5"}, "5", "5"},
        {"Home Del 1", false, {"1", "10"}, "10", "10"},
        {"^A 1 5", false, {"1", "15"}, "15", "15"},
        {"^A 0 5", true, {"1", "5"}, "05", "5"},
        {"End BS BS 5", true, {"3", "1", "5"}, "5", "5"},
        {"^A 1 5", true, {"1", "15"}, "15", "15"},
        {"^A 0 0 Chart Down Down", false, {"1"}, "1", "1"},
        {"^A 0 0 Chart Down Down", true, {"1"}, "1", "1"},
        {"^A 7 WheelDown", false, {"7", "10"}, "10", "10"},
        {"^A 7 WheelUp", false, {"7", "5"}, "5", "5"},
        {"^A 0 7 WheelUp", true, {"1", "7", "5"}, "5", "5"},
        {"^A 2 0 0 WheelDown", false, {"2", "20", "200"}, "200", "200"},
    };
    const std::map<std::string, std::pair<Qt::Key, Qt::KeyboardModifiers>> named = {
        {"^A", {Qt::Key_A, Qt::ControlModifier}},  {"End", {Qt::Key_End, {}}}, {"Home", {Qt::Key_Home, {}}},
        {"BS", {Qt::Key_Backspace, {}}},           {"Del", {Qt::Key_Delete, {}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.overseas ? "overseas: " : "domestic: ") + row.keys);
        // The 30-minute chart, the box as its bar shows it.
        fakechart::notices()(ZC_CHN_ACTIVE_CHART, row.overseas ? "5.NAS@IXIC.5.30.나스닥.2000."
                                                               : "1.005930.5.30.삼성전자.800.");
        QComboBox* box = row.overseas ? control->Overseas()->cb_CandleCnt : control->Domestic()->cb_CandleCnt;
        QToolButton* minutes = row.overseas ? control->Overseas()->PeriodButton(5) : control->Domestic()->PeriodButton(5);
        QTest::mouseClick(minutes, Qt::LeftButton);
        ASSERT_EQ(box->currentText(), "30");
        ASSERT_TRUE(testwheel::clickInto(box));
        fakechart::calls().clear();

        std::istringstream keys(row.keys);
        for (std::string key; keys >> key;) {
            if (const auto it = named.find(key); it != named.end())
                QTest::keyClick(QApplication::focusWidget(), it->second.first, it->second.second);
            else if (key == "Down")
                QTest::keyClick(form->windowHandle(), Qt::Key_Down);
            else if (key == "Chart")
                QTest::mouseClick(cell, Qt::LeftButton);
            else if (key == "WheelDown" || key == "WheelUp")
                testwheel::notch(box, QPoint(-1, -1), key == "WheelDown" ? -120 : 120);
            else
                QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(key));
        }
        std::vector<std::string> asked;
        for (const std::string& call : fakechart::of("ChangeCode")) {
            ASSERT_GE(std::count(call.begin(), call.end(), '|'), 5) << call;
            EXPECT_EQ(ChangeCodeField(call, 4), "5") << call;
            asked.push_back(ChangeCodeField(call, 5));
        }
        EXPECT_EQ(asked, std::vector<std::string>(row.steps.begin(), row.steps.end()));
        EXPECT_EQ(box->currentText().toStdString(), row.typed);
        EXPECT_EQ(control->Step(), std::stoi(row.steps.back())) << "the step in effect, not the text";

        if (box->hasFocus())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(box->hasFocus());
        EXPECT_EQ(box->currentText().toStdString(), row.shown);
        EXPECT_EQ(fakechart::of("ChangeCode").size(), row.steps.size()) << "leaving the box asks nothing";
    }
}

#ifdef REAL_ZELCHART
// A trader's first start, with the chart library itself and the stand-in
// market: the installation's default layout, whose day cell (the active
// one) asks for 600 bars and shows 150. From the library's first notice on,
// before any bar has arrived, the control bar shows that cell's period and
// counts, as it does when the cell becomes the active one again; a new
// 5-minute bar leaves the 5-minute cell's total count as it was.
TEST_F(MainForm, TheControlBarShowsTheActiveCellsFiguresFromTheStart)
{
    namespace fs = std::filesystem;
    const std::string sub = "screen-test-" + std::to_string(::getpid());
    chartData = platform::fs::exeDir() / sub;
    fs::create_directories(chartData);
    std::ifstream in(fs::path(KIV_BIN_DIR) / "INF" / "기본설정_V2.XML", std::ios::binary);
    std::string layout((std::istreambuf_iterator<char>(in)), {});
    // The first period entry of the layout is the day cell's (Chart0X0).
    const std::string plain = "MAX_CNT=\"800\" VIEW_CNT=\"200\"";
    const std::size_t at = layout.find(plain);
    ASSERT_NE(at, std::string::npos);
    ASSERT_LT(at, layout.find("<Chart1X0"));
    layout.replace(at, plain.size(), "MAX_CNT=\"600\" VIEW_CNT=\"150\"");
    std::ofstream(chartData / "기본설정_V2.XML", std::ios::binary) << layout;

    auto now = std::chrono::system_clock::now();
    kivservers::MarketData market(9140, kivservers::SessionClock([&now] { return now; }));
    std::string error;
    ASSERT_TRUE(market.load(fs::path(KIV_BIN_DIR) / "S9140_TR.xml", error)) << error;

    started = platform::kobj::Event::create("EVENT_KIVTS", platform::kobj::Event::Reset::Manual, false);
    ASSERT_TRUE(started);
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->StartPending(); }));
    // Kept loaded to the end of the process, as the program keeps it.
    static const platform::lib::Library library =
        platform::lib::Library::openFromDir(fs::path(REAL_ZELCHART).parent_path(), "ZELCHART.dll");
    ASSERT_TRUE(library) << library.errorText();
    TPlexChartMgr* chart = form->ChartMgr();
    ASSERT_TRUE(chart->InitializeWith([](const char* name) { return library.rawSymbol(name); }));
    ASSERT_TRUE(library.symbol<std::remove_pointer_t<ZC_SetSubPath_fn>>("SetSubPath")(sub.c_str()));
    ASSERT_GT(chart->LoadForm(platform::qt::handleOf(form->ChartPanel()), form->Handle(), ""), 0);
    chart->SizeForm(0, 0, form->ChartPanel()->width(), form->ChartPanel()->height());

    TfrmControl* bar = form->Control();
    TfrmControl01* periods = bar->Domestic();
    const auto figures = [&] {
        EXPECT_TRUE(screentest::handleQueuedEvents()); // the view count is posted
        std::string pressed;
        for (int tag = 1; tag <= 6; ++tag)
            if (periods->PeriodButton(tag)->isChecked())
                pressed += periods->PeriodButton(tag)->text().toStdString();
        for (int step : {1, 2, 5, 15, 30})
            if (periods->StepButton(step)->isChecked())
                pressed.append(" ").append(std::to_string(step));
        return pressed + " / " + std::to_string(bar->MaxCount()) + " / " + std::to_string(bar->ViewCount());
    };
    // The layout loads as the library's start message is handled: the
    // four charts ask for their bars.
    TKivZUTRMgr& trs = *form->DataModule()->TRMgr();
    const auto histories = [&] {
        std::vector<TTRItem*> asked;
        for (int i = 0; i < trs.RQInUse.Count(); ++i)
            if (trs.RQInUse.Items(i).TRID == "TRN03001")
                asked.push_back(&trs.RQInUse.Items(i));
        return asked;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return histories().size() == 4; }));
    EXPECT_EQ(figures(), "일 / 600 / 150");

    std::vector<std::string> replies;
    for (TTRItem* request : histories())
        replies.push_back(market.reply("TRN03001", comproc::Bytes(request->SendBuffer().data(),
                                                                   request->SendBuffer().size())));
    trs.RQInUse.Clear();
    for (const std::string& reply : replies)
        screentest::deliverTo(*form->DataModule(), "TRN03001", reply);
    EXPECT_EQ(figures(), "일 / 600 / 150");

    // Ten minutes on, a trade opens a new 5-minute bar.
    now += std::chrono::minutes(10);
    screentest::deliverTo(*form->DataModule(), "TRN02001", market.push("TRN02001", "005930", 2), true);
    // Clicks on the 5-minute cell of 삼성전자 (top right) and back on the
    // day cell (top left), in their price panes.
    const auto click = [&](double x, double y) {
        QWidget* panel = form->ChartPanel();
        const QPoint point(int(panel->width() * x), int(panel->height() * y));
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, panel->mapTo(form, point));
        EXPECT_TRUE(screentest::handleQueuedEvents());
    };
    click(0.8, 0.3);
    EXPECT_EQ(figures(), "분 5 / 800 / 200");
    click(0.4, 0.3);
    EXPECT_EQ(figures(), "일 / 600 / 150");
    EXPECT_EQ(bar->Code(), "005930");
}

namespace {

// The chart library itself, loaded once and kept to the end of the process
// as the program keeps it.
const platform::lib::Library& RealChartLibrary()
{
    static const platform::lib::Library library =
        platform::lib::Library::openFromDir(std::filesystem::path(REAL_ZELCHART).parent_path(), "ZELCHART.dll");
    return library;
}

// The form started by the launcher with the chart library itself, its data
// in the folder `sub` beside the test program; the library's form is shown
// and has read its layout.
void StartWithRealChart(Tfrm9140* form, platform::kobj::Event& started, const std::string& sub)
{
    started = platform::kobj::Event::create("EVENT_KIVTS", platform::kobj::Event::Reset::Manual, false);
    ASSERT_TRUE(started);
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([form] { return !form->StartPending(); }));
    const platform::lib::Library& library = RealChartLibrary();
    ASSERT_TRUE(library) << library.errorText();
    TPlexChartMgr* chart = form->ChartMgr();
    ASSERT_TRUE(chart->InitializeWith([&library](const char* name) { return library.rawSymbol(name); }));
    ASSERT_TRUE(library.symbol<std::remove_pointer_t<ZC_SetSubPath_fn>>("SetSubPath")(sub.c_str()));
    ASSERT_GT(chart->LoadForm(platform::qt::handleOf(form->ChartPanel()), form->Handle(), ""), 0);
    chart->SizeForm(0, 0, form->ChartPanel()->width(), form->ChartPanel()->height());
    EXPECT_TRUE(screentest::handleQueuedEvents());
}

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Closing saves each of the program's files on its own: the chart
// library's layout and main settings, and the shared table store. A file
// that a full disk refuses keeps its old content and is named with the
// cause on the log viewer and on standard error, the others are saved, and
// no box holds the closing up.
TEST_F(MainForm, ClosingSavesEachFileAndLogsTheOnesAFullDiskRefuses)
{
    namespace fs = std::filesystem;
    chartData = platform::fs::exeDir() / ("screen-close-" + std::to_string(::getpid()));
    const fs::path programFolder = fs::path(lists.path().toStdString());
    const fs::path layout = chartData / "자동저장_V2.XML", settings = chartData / "ZOLCHART.XML";
    // The configuration as the program reads it without a QZSERVER.INF: the
    // store is named after the default system name.
    const T9140Config kept = Config();
    Config() = ReadConfig(programFolder / "QZSERVER.INF");
    const struct Restore {
        T9140Config config;
        ~Restore() { Config() = config; }
    } restore{kept};
    const fs::path store = programFolder / (Config().SystemNameText() + ".XML");
    ASSERT_EQ(store.filename(), "QZTS.XML");
    const std::string oldLayout = "<root><ChartMgr ColCount=\"1\" RowCount=\"1\"/></root>";
    const std::string oldSettings = "<root><MAIN PROP=\"0\"/></root>";
    const std::string oldStore = "<root/>";
    const auto failed = [](const fs::path& file) { return "SAVE FAILED >> " + file.string() + ": 디스크 공간이 부족합니다"; };
    clienttest::FakeLogViewer viewer;
    for (const bool chartFull : {true, false}) {
        SCOPED_TRACE(chartFull ? "the chart's folder is full" : "the program's folder is full");
        fs::remove_all(chartData);
        fs::create_directories(chartData);
        std::ofstream(layout, std::ios::binary) << oldLayout;
        std::ofstream(settings, std::ios::binary) << oldSettings;
        std::ofstream(store, std::ios::binary) << oldStore;
        if (!form) {
            com = new RecordingComMgr();
            form = new Tfrm9140(com);
        }
        ASSERT_NO_FATAL_FAILURE(StartWithRealChart(form, started, chartData.filename().string()));
        form->DataModule()->ReadMasters(programFolder); // the program's folder, where the store goes
        boxes.clear();
        std::string errors;
        {
            kivtest::FullDisk disk(chartFull ? chartData : programFolder);
            ::testing::internal::CaptureStderr();
            delete form;
            form = nullptr;
            errors = ::testing::internal::GetCapturedStderr();
        }
        const std::vector<fs::path> refused = chartFull ? std::vector<fs::path>{settings, layout} : std::vector<fs::path>{store};
        // The closing goes on once a line's send gives up on a slow viewer.
        EXPECT_TRUE(viewer.waitFor([&](const clienttest::FakeLogViewer::Lines& got) {
            return std::all_of(refused.begin(), refused.end(), [&](const fs::path& file) {
                return std::find(got.begin(), got.end(), failed(file)) != got.end();
            });
        }));
        const std::vector<std::string> logged = viewer.lines();
        for (const fs::path& file : refused) {
            EXPECT_EQ(std::count(logged.begin(), logged.end(), failed(file)), 1) << file;
            EXPECT_NE(errors.find(failed(file) + "\n"), std::string::npos) << file << "\n" << errors;
        }
        EXPECT_EQ(ReadFile(layout) == oldLayout, chartFull);
        EXPECT_EQ(ReadFile(settings) == oldSettings, chartFull);
        EXPECT_EQ(ReadFile(store) == oldStore, !chartFull);
        EXPECT_NE(ReadFile(layout).find("<ChartMgr"), std::string::npos);
        EXPECT_NE(ReadFile(settings).find("<MAIN"), std::string::npos);
        EXPECT_NE(ReadFile(store).find("<root"), std::string::npos);
        EXPECT_EQ(boxes, std::vector<std::string>{});
    }
}

// A setup saved by message (WM_SCREEN_SAVESETUP) onto a full disk: the
// chart library tells it in a message naming the file and the cause, and
// the setup file keeps what it held.
TEST_F(MainForm, ASetupSaveOnAFullDiskIsToldAndKeepsTheOldFile)
{
    namespace fs = std::filesystem;
    chartData = platform::fs::exeDir() / ("screen-setup-" + std::to_string(::getpid()));
    fs::create_directories(chartData);
    const fs::path folder = lists.path().toStdString();
    fs::create_directories(folder / "INF");
    const fs::path file = folder / "INF" / "abc.GSV";
    std::ofstream(file, std::ios::binary) << "<root/>";
    ASSERT_NO_FATAL_FAILURE(StartWithRealChart(form, started, chartData.filename().string()));
    form->DataModule()->TRMgr()->SetPath(folder.string());
    kivtest::FullDisk disk(folder / "INF");
    notify(WM_SCREEN_SAVESETUP, 0, "abc");
    EXPECT_EQ(boxes, std::vector<std::string>{"설정을 저장하지 못했습니다.\r" + file.string() + "\r디스크 공간이 부족합니다."});
    EXPECT_EQ(ReadFile(file), "<root/>");
}
#endif

// The code box shows its two buttons, and a click on each opens what it
// stands for: the list of codes used, and the code search.
TEST_F(MainForm, CodeBoxButtonsShowAndOpenTheirPopups)
{
    showStarted();
    form->ChangeMarket(1, "005930", "삼성전자", false);
    TKivCodeEdit* box = form->Control()->CodeBox();
    const QList<QToolButton*> buttons = box->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    int searches = 0;
    form->Control()->ExecDialog = [&](QWidget* dialog) {
        searches += dynamic_cast<TfrmCodeSearch*>(dialog) != nullptr;
        return int(QDialog::Rejected);
    };
    for (QToolButton* button : buttons) {
        SCOPED_TRACE(button->toolTip().toStdString());
        ASSERT_TRUE(button->isVisible());
        EXPECT_TRUE(box->rect().contains(button->geometry()));
        // It draws something: more than one colour over its face.
        const QImage face = button->grab().toImage();
        std::set<QRgb> colours;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                colours.insert(face.pixel(x, y));
        EXPECT_GT(colours.size(), 1u);
    }
    // Real clicks, at the buttons' places in the window.
    box->HistPopup()->hide();
    const auto click = [&](QToolButton* button) {
        const QPoint at = button->mapTo(form, button->rect().center());
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(screentest::handleQueuedEvents());
    };
    const auto main = std::find_if(buttons.begin(), buttons.end(), [](QToolButton* b) { return b->arrowType() != Qt::NoArrow; });
    ASSERT_NE(main, buttons.end());
    click(*main);
    EXPECT_TRUE(box->HistPopup()->isVisible());
    EXPECT_EQ(searches, 0);
    box->HistPopup()->hide();
    for (QToolButton* button : buttons)
        if (button != *main)
            click(button);
    EXPECT_EQ(searches, 1);
}

// The installation's skin: a packed style sheet, applied to the form.
TEST_F(MainForm, SkinFileIsAppliedWhenItCanBeRead)
{
    QTemporaryDir dir;
    const std::filesystem::path skin = std::filesystem::path(dir.path().toStdString()) / "default.skn";
    const std::string sheet = "QWidget#frm9140 { background: rgb(1, 2, 3); }";
    std::ofstream(skin, std::ios::binary) << Gzip(sheet);
    EXPECT_TRUE(form->LoadSkin(skin));
    EXPECT_EQ(form->styleSheet().toStdString(), sheet);
    for (const std::string& broken : {std::string("not packed at all"), Gzip(sheet).substr(0, 20), std::string()}) {
        std::ofstream(skin, std::ios::binary | std::ios::trunc) << broken;
        EXPECT_FALSE(form->LoadSkin(skin));
        EXPECT_EQ(form->styleSheet().toStdString(), sheet);
    }
    EXPECT_FALSE(form->LoadSkin(skin.parent_path() / "missing.skn"));
}

// The program carries its TR catalogue: with no definitions file beside it,
// it still asks for what the chart needs.
TEST_F(MainForm, RequestsWithoutADefinitionsFile)
{
    ASSERT_FALSE(std::filesystem::exists(platform::fs::exeDir() / "S9140_TR.xml"));
    form->LoadChart();
    notify(ZC_WM_CHART_NOTIFY, 3, "1.005930.1.0..300.");
    EXPECT_EQ(com->sent, (std::vector<std::string>{"RQ TRN05001 1|", "RQ TRN03001 1|005930|5|1|1|300"}));
}
