// The grid of chart cells as a state machine: activation, sizing and
// placement, empty cells taking the active series, code changes chosen by
// the share type, one history request per new series, the lock, and the
// layout file round trip.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "frame_compare.h"
#include "host_fixture.h"
#include "test_env.h"

using namespace hosttest;
namespace fs = std::filesystem;

namespace {

// Opens in binary mode so a '\r' stays part of its line while getline drops each '\n'; a file that
// cannot be opened gives an empty vector.
std::vector<std::string> ReadLines(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Byte-exact comparison that reports the first line that differs.
void ExpectSameFile(const fs::path& a, const fs::path& b)
{
    // A differing line count fails on its own, and the shared prefix is still compared so the
    // first differing line is also reported.
    const std::vector<std::string> x = ReadLines(a), y = ReadLines(b);
    EXPECT_EQ(x.size(), y.size());
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i)
        if (x[i] != y[i]) {
            // Lines are cut to 600 characters so one long attribute line does not flood the
            // failure message.
            ADD_FAILURE() << "line " << i + 1 << " differs:\n" << x[i].substr(0, 600) << "\n" << y[i].substr(0, 600);
            return;
        }
}

fs::path TempFile(const std::string& name)
{
    // Layout files land in the test runtime folder under fixed names, so a later test with the
    // same name overwrites them.
    return fs::path(kivtest::runtimeDir()) / name;
}

}  // namespace

TEST(HostGrid, FirstActivationFiresNothingLaterOnesFireOnce)
{
    GridFixture f;
    // Cell 0 is the active cell from the moment the grid exists, before anything is clicked.
    EXPECT_EQ(f.mgr->ActiveItem(), f.mgr->Items(0));
    EXPECT_TRUE(f.active.empty()) << "the first activation is silent";
    ASSERT_TRUE(f.mgr->ChangeGridCount(2, 1));
    EXPECT_TRUE(f.active.empty()) << "cell 0 was already active";
    f.mgr->Items(1)->SetActive(true);
    // f.active collects the index of each cell the host is told became active.
    EXPECT_EQ(f.active, std::vector<int>{1});
    EXPECT_FALSE(f.mgr->Items(0)->Active());
    // isVisibleTo is asked relative to the chart form because the grid itself is never shown on
    // screen.
    EXPECT_FALSE(f.mgr->Items(0)->ChartForm()->BottomBar()->isVisibleTo(f.mgr->Items(0)->ChartForm()));
    EXPECT_TRUE(f.mgr->Items(1)->ChartForm()->BottomBar()->isVisibleTo(f.mgr->Items(1)->ChartForm()));
    f.mgr->Items(1)->SetActive(true);
    EXPECT_EQ(f.active.size(), 1u) << "activating the active cell again fires nothing";
}

TEST(HostGrid, GridSizeLimitNumberingAndPlacement)
{
    // The fixture's argument is what Count() reports as the most cells allowed, so the 3 x 2
    // request below, six cells, is over it.
    GridFixture f(4);
    EXPECT_EQ(f.mgr->Count(), 4);
    EXPECT_FALSE(f.mgr->Items(0)->ChartForm()->TitleBar()->isVisibleTo(f.mgr->Items(0)->ChartForm()))
        << "a single cell has no title bar";
    EXPECT_FALSE(f.mgr->ChangeGridCount(3, 2));
    // The refusal goes through the fixture's message box recorder rather than a real dialog.
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0], "차트의 수를 4개 이하로 선택주십시오.");
    EXPECT_EQ(f.mgr->CellCount(), 1) << "a refused size changes nothing";
    EXPECT_TRUE(f.mgr->ChangeGridCount(0, 3)) << "counts below 1: true, nothing changed";
    EXPECT_EQ(f.mgr->CellCount(), 1);

    // Worked numbers: a width of 401 over 2 columns gives cells 201 wide at x 0 and 200, so
    // neighbours share one pixel column; 300 over 2 rows gives 151 high at y 0 and 150.
    f.mgr->ViewRect = QRect(0, 0, 401, 300);
    ASSERT_TRUE(f.mgr->ChangeGridCount(2, 2));
    struct Cell {
        int col, row, x, y;
    } want[] = {{0, 0, 0, 0}, {1, 0, 200, 0}, {0, 1, 0, 150}, {1, 1, 200, 150}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TChartFormItem* item = f.mgr->Items(i);
        EXPECT_EQ(item->Col, want[i].col);
        EXPECT_EQ(item->Row, want[i].row);
        // Serial runs row by row, so Serial equals row * 2 + col here.
        EXPECT_EQ(item->Serial, i);
        EXPECT_EQ(item->ChartForm()->geometry(), QRect(want[i].x, want[i].y, 201, 151));
    }
    // With more than one cell the title bar appears.
    EXPECT_TRUE(f.mgr->Items(0)->ChartForm()->TitleBar()->isVisibleTo(f.mgr->Items(0)->ChartForm()));

    // Maximised: the active cell fills the area, the others leave it.
    f.mgr->Items(3)->ChartForm()->btn_MaxClick();
    EXPECT_TRUE(f.mgr->Maxized);
    EXPECT_EQ(f.mgr->Items(3)->ChartForm()->geometry(), QRect(0, 0, 401, 300));
    // The other cells are moved off to x -5000 rather than hidden.
    EXPECT_EQ(f.mgr->Items(0)->ChartForm()->x(), -5000);
    // A second click on the same maximise button restores every cell's place.
    f.mgr->Items(3)->ChartForm()->btn_MaxClick();
    EXPECT_EQ(f.mgr->Items(0)->ChartForm()->x(), 0);

    // Shrinking hides the later cells and unbinds them.
    f.Show(3, f.Series("005930", 1));
    // Going from 2 x 2 to 1 x 2 keeps cells 0 and 1; cell 3 is hidden and left with an empty key.
    ASSERT_TRUE(f.mgr->ChangeGridCount(1, 2));
    EXPECT_FALSE(f.mgr->Items(3)->ChartForm()->isVisibleTo(f.view.get()));
    EXPECT_EQ(f.Key(3), "");
}

TEST(HostGrid, NewCellsTakeTheActiveSeriesWithTheDefaultSettings)
{
    GridFixture f;
    TQuoteValuePtr day = f.Series("005930", 1);
    f.Show(0, day);
    // The default settings are changed after cell 0 exists, so only cells made later can show
    // them.
    f.mgr->DefaultProp().RightLable = false;
    ASSERT_TRUE(f.mgr->ChangeGridCount(1, 2));
    EXPECT_EQ(f.Key(1), day->Key());
    EXPECT_FALSE(f.mgr->Items(1)->Chart()->Prop().RightLable) << "default settings";
    EXPECT_TRUE(f.mgr->Items(0)->Chart()->Prop().RightLable) << "cell 0 keeps its own";
    // The new cell reuses a series already in the store, so no history is asked for.
    EXPECT_TRUE(f.requests.empty());
}

TEST(HostGrid, AnEmptyCellThatIsClickedShowsThePreviousCellsSeries)
{
    GridFixture f;
    // Cell 1 is made while cell 0 has no series, so nothing can be copied into it yet.
    ASSERT_TRUE(f.mgr->ChangeGridCount(2, 1));   // cell 1 stays empty: cell 0 has no series yet
    TQuoteValuePtr day = f.Series("005930", 1);
    f.Show(0, day);
    f.mgr->Items(0)->Chart()->Prop().LeftLable = false;
    // Activating the still-empty cell 1 is what copies cell 0's series and settings into it.
    f.mgr->Items(1)->SetActive(true);
    EXPECT_EQ(f.Key(1), day->Key());
    EXPECT_FALSE(f.mgr->Items(1)->Chart()->Prop().LeftLable) << "the previous cell's settings";
}

TEST(HostGrid, CodeChangesFollowTheShareType)
{
    // Cells 0 and 1 show code A by day and by 5 minutes, cell 2 code B by
    // day, cell 3 code B by 5 minutes; cell 0 is active.
    struct Case {
        const char* name;
        // One of kShareNone, kShareCode or kSharePeriod, written to ShareType before the change.
        int share;
        const char* code;
        int period, step;
        // Expected keys of cells 0 to 3 after the change, each as market.code.period.step.
        std::vector<std::string> keys;
    } cases[] = {
        {"no sharing, new code", kShareNone, "000660", 1, 0,
         {"1.000660.1.0", "1.005930.5.5", "1.035720.1.0", "1.035720.5.5"}},
        {"code shared, same period", kShareCode, "000660", 1, 0,
         {"1.000660.1.0", "1.000660.5.5", "1.000660.1.0", "1.000660.5.5"}},
        {"code shared, new period", kShareCode, "000660", 2, 0,
         {"1.000660.2.0", "1.005930.5.5", "1.035720.1.0", "1.035720.5.5"}},
        {"period shared, same code", kSharePeriod, "005930", 2, 0,
         {"1.005930.2.0", "1.005930.2.0", "1.035720.2.0", "1.035720.2.0"}},
        {"period shared, new code", kSharePeriod, "000660", 1, 0,
         {"1.000660.1.0", "1.005930.5.5", "1.035720.1.0", "1.035720.5.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture f;
        ASSERT_TRUE(f.mgr->ChangeGridCount(2, 2));
        f.Show(0, f.Series("005930", 1));
        f.Show(1, f.Series("005930", 5, 5));
        f.Show(2, f.Series("035720", 1));
        f.Show(3, f.Series("035720", 5, 5));
        // Show may itself record requests; clearing here leaves only those caused by ChangeCode.
        f.requests.clear();
        f.mgr->ShareType = c.share;
        // The 2 becomes the group's Float and the 800 ends each request string, as the next test
        // checks.
        f.mgr->ChangeCode(3, c.period, c.step, 2, 800, "1", c.code, "이름", "", "");
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(f.Key(i), c.keys[static_cast<std::size_t>(i)]) << "cell " << i;
        // Each new series is requested exactly once.
        std::vector<std::string> sorted = f.requests;
        std::sort(sorted.begin(), sorted.end());
        // After sorting, unique returns end only when no two requests are equal.
        EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "a series requested twice";
        EXPECT_TRUE(f.mgr->Locked()) << "changed cells wait for their data";
    }
}

TEST(HostGrid, ANewSeriesIsRequestedOnceAndReleasesTheLockWhenItArrives)
{
    GridFixture f;
    // A cross-line cursor is set first so the reset to normal mode can be seen.
    f.mgr->Items(0)->Chart()->ChartCursor().SetMode(cmCrossLine);
    f.mgr->ChangeCode(3, 1, 0, 2, 800, "1", "005930", "삼성전자", "S1", "");
    EXPECT_EQ(f.mgr->Items(0)->Chart()->ChartCursor().Mode(), cmNormal) << "a code change ends the mouse mode";
    // The request is the series key followed by "..800"; the group notice is market.code only.
    EXPECT_EQ(f.requests, std::vector<std::string>{"1.005930.1.0..800"});
    EXPECT_EQ(f.groups, std::vector<std::string>{"1.005930"});
    EXPECT_TRUE(f.mgr->Locked());
    // ChangeCode created the series in the store and filled its group from its own arguments.
    TQuoteValuePtr v = f.store.FindValue("1.005930.1.0");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Group()->CodeName(), "삼성전자");
    EXPECT_EQ(v->Group()->SubCode(), "S1");
    EXPECT_EQ(v->Group()->Float(), 2);
    EXPECT_EQ(f.mgr->Items(0)->ChartForm()->CodeNameLabel()->text().toStdString(), " 삼성전자");
    // The label is the period name plus the one-based cell number over the cell count.
    EXPECT_EQ(f.mgr->Items(0)->ChartForm()->ChartLabel()->text().toStdString(), "일[1/1]");

    // The same code again asks for nothing.
    f.mgr->ChangeCode(3, 1, 0, 2, 800, "1", "005930", "삼성전자", "S1", "");
    EXPECT_EQ(f.requests.size(), 1u);

    // The history arrives: the cell is redrawn, the lock released, the host told.
    for (const kivtest::TBar& b : kivtest::RandomWalk(3, 40))
        v->AddOHLC(b.Date, b.Time, b.O, b.H, b.L, b.C, b.V, 0, 0);
    f.active.clear();
    f.mgr->ChartUpdate(v.get(), {});
    EXPECT_FALSE(f.mgr->Locked());
    // Changed going false shows the cell was redrawn.
    EXPECT_FALSE(f.mgr->Items(0)->Chart()->Prop().Changed);
    EXPECT_EQ(f.active, std::vector<int>{0});

    // Without data the lock lets go after its time.
    f.mgr->ChangeCode(3, 1, 0, 2, 800, "1", "000660", "SK하이닉스", "", "");
    EXPECT_TRUE(f.mgr->Locked());
    // The tick is called directly instead of waiting for the timer.
    f.mgr->LockTimerTick();
    EXPECT_FALSE(f.mgr->Locked());
}

TEST(HostGrid, AnEmptyCellTakesACodeAnotherCellShowsWithoutARequest)
{
    GridFixture f;
    ASSERT_TRUE(f.mgr->ChangeGridCount(2, 1));
    TQuoteValuePtr v = f.Series("005930", 1);
    // The series is shown in cell 1 while the active cell 0 stays empty.
    f.Show(1, v);
    f.requests.clear();
    ASSERT_EQ(f.mgr->ActiveItem(), f.mgr->Items(0));
    ASSERT_EQ(f.Key(0), "");
    // The series for 005930 by day already exists, so the active empty cell is bound to it without
    // a request.
    f.mgr->ChangeCode(3, 1, 0, 2, 800, "1", "005930", "삼성전자", "", "");
    EXPECT_EQ(f.Key(0), v->Key());
    EXPECT_TRUE(f.requests.empty());
}

TEST(HostGrid, DataReachesOnlyTheCellsOfItsSeries)
{
    GridFixture f;
    ASSERT_TRUE(f.mgr->ChangeGridCount(2, 1));
    TQuoteValuePtr a = f.Series("005930", 1), b = f.Series("000660", 1);
    f.Show(0, a);
    f.Show(1, b);
    // Both flags are raised so that the one cleared shows which cell was redrawn.
    f.mgr->Items(0)->Chart()->Prop().Changed = true;
    f.mgr->Items(1)->Chart()->Prop().Changed = true;
    f.mgr->ChartUpdate(b.get(), {});
    EXPECT_TRUE(f.mgr->Items(0)->Chart()->Prop().Changed) << "another series' cell is not redrawn";
    EXPECT_FALSE(f.mgr->Items(1)->Chart()->Prop().Changed);
}

TEST(HostGrid, LayoutRoundTripIsByteExact)
{
    const fs::path first = TempFile("layout1.xml"), second = TempFile("layout2.xml");
    {
        GridFixture f;
        ASSERT_TRUE(f.mgr->ChangeGridCount(2, 2));
        f.Show(0, f.Series("005930", 1));
        f.Show(1, f.Series("005930", 5, 5));
        TQuoteValuePtr future = f.Series("K2FA0200", 1);
        // A code name set on the group is part of what is saved.
        future->Group()->SetCodeName("연결선물");
        f.Show(2, future);
        f.Show(3, f.Series("035720", 2));
        ASSERT_TRUE(f.mgr->Save(first.string()));
    }
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_file(first.c_str()));
    pugi::xml_node root = xml.child("root");
    EXPECT_STREQ(root.child("ChartMgr").attribute("ColCount").value(), "2");
    EXPECT_STREQ(root.child("ChartMgr").attribute("RowCount").value(), "2");
    std::vector<std::string> names;
    for (pugi::xml_node n : root.children())
        names.emplace_back(n.name());
    // Cells are written as Chart<col>X<row> in row order after the ChartMgr element.
    EXPECT_EQ(names, (std::vector<std::string>{"ChartMgr", "Chart0X0", "Chart1X0", "Chart0X1", "Chart1X1"}));

    GridFixture g;
    g.mgr->Load(first.string());
    EXPECT_EQ(g.mgr->ColCount(), 2);
    EXPECT_EQ(g.mgr->RowCount(), 2);
    EXPECT_EQ(g.Key(2), "1.K2FA0200.1.0");
    // Requests wait for the end of the load, then go once per series.
    EXPECT_EQ(g.requests.size(), 4u);
    for (const std::string& r : g.requests)
        EXPECT_EQ(r.find("(loading)"), std::string::npos) << r;
    EXPECT_EQ(g.active, std::vector<int>{0}) << "the host hears the active cell once";
    EXPECT_TRUE(g.mgr->Locked()) << "the cells wait for their data";
    // A loaded layout saved and loaded again writes the same bytes (a fresh
    // cell's settings gain the default signal sounds on their first load).
    ASSERT_TRUE(g.mgr->Save(second.string()));
    GridFixture h;
    h.mgr->Load(second.string());
    const fs::path third = TempFile("layout3.xml");
    ASSERT_TRUE(h.mgr->Save(third.string()));
    // The first file is checked only by its elements; bytes are compared from the second save on.
    ExpectSameFile(second, third);
}

TEST(HostGrid, LayoutWithoutGridSizeOrMalformedOrSameSize)
{
    GridFixture f;
    const fs::path bare = TempFile("bare.xml"), noGrid = TempFile("nogrid.xml"), broken = TempFile("broken.xml");
    // The file's CODENAME is 옛이름, yet the group ends up with another name, checked below.
    const std::string cell = "<Chart0X0 MARKET=\"1\" CODE=\"K2FA0200\" CODENAME=\"옛이름\" PERIOD=\"1\"/>";
    std::ofstream(bare) << "<?xml version=\"1.0\"?><root><ChartMgr/>" + cell + "</root>";
    std::ofstream(noGrid) << "<?xml version=\"1.0\"?><root>" + cell + "</root>";
    // The document stops inside an element, so it cannot be parsed.
    std::ofstream(broken) << "<root><ChartMgr ColCount=\"2\"";
    // Growing to 2 x 1 first lets a refused load be seen keeping two cells.
    ASSERT_TRUE(f.mgr->ChangeGridCount(2, 1));
    // False is returned and the grid is left as it was.
    EXPECT_FALSE(f.mgr->Load(noGrid.string()));
    EXPECT_EQ(f.mgr->CellCount(), 2) << "no ChartMgr: not a layout, nothing changes";
    EXPECT_TRUE(f.mgr->Load(bare.string()));
    EXPECT_EQ(f.mgr->CellCount(), 1) << "no grid size: 1 x 1";
    EXPECT_EQ(f.Key(0), "1.K2FA0200.1.0");
    EXPECT_EQ(f.store.FindGroup("1", "K2FA0200")->CodeName(), "연결선물") << "whatever the file says";
    EXPECT_FALSE(f.mgr->Load(broken.string()));
    EXPECT_EQ(f.mgr->CellCount(), 1) << "a malformed file changes nothing";

    // A load of the same size after maximising puts every cell back.
    ASSERT_TRUE(f.mgr->ChangeGridCount(2, 1));
    // The bare file is overwritten with a 2 x 1 layout of this grid, the same size as the grid.
    ASSERT_TRUE(f.mgr->Save(bare.string()));
    f.mgr->Items(1)->ChartForm()->btn_MaxClick();
    ASSERT_EQ(f.mgr->Items(0)->ChartForm()->x(), -5000);
    // Loading this same-size file while cell 1 is maximised must still undo the maximised state.
    f.mgr->Load(bare.string());
    EXPECT_FALSE(f.mgr->Maxized);
    EXPECT_EQ(f.mgr->Items(0)->ChartForm()->x(), 0);
    // Cell 1's maximise button stays visible after the load.
    EXPECT_TRUE(f.mgr->Items(1)->ChartForm()->MaxButton()->isVisibleTo(f.mgr->Items(1)->ChartForm()));
}

// A layout whose minute or tick cell holds a step below 1 (as a step box
// once let one be saved) opens that cell with step 1: its series, its
// request and its title. A day cell keeps step 0.
TEST(HostGrid, LayoutMinuteAndTickCellsOpenWithAStepOfAtLeastOne)
{
    const fs::path file = TempFile("step0.xml");
    // Three columns in one row: period 5 with step 0, period 6 with step -3, and period 1 with
    // step 0.
    std::ofstream(file) << "<?xml version=\"1.0\"?><root><ChartMgr ColCount=\"3\" RowCount=\"1\"/>"
                           "<Chart0X0 MARKET=\"1\" CODE=\"005930\" PERIOD=\"5\" STEP=\"0\"/>"
                           "<Chart1X0 MARKET=\"1\" CODE=\"005930\" PERIOD=\"6\" STEP=\"-3\"/>"
                           "<Chart2X0 MARKET=\"1\" CODE=\"005930\" PERIOD=\"1\" STEP=\"0\"/></root>";
    GridFixture f;
    f.mgr->Load(file.string());
    ASSERT_EQ(f.mgr->CellCount(), 3);
    // Both bad steps become 1, giving "1분" and "1틱"; the day cell keeps step 0 and the plain "일"
    // title.
    const std::string expected[][2] = {{"1.005930.5.1", "1분[1/3]"}, {"1.005930.6.1", "1틱[2/3]"}, {"1.005930.1.0", "일[3/3]"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.Key(i), expected[i][0]);
        EXPECT_EQ(f.mgr->Items(i)->Chart()->Prop().Key(), expected[i][0]);
        EXPECT_EQ(f.mgr->Items(i)->ChartForm()->ChartLabel()->text().toStdString(), expected[i][1]);
    }
    std::vector<std::string> asked = f.requests;
    std::sort(asked.begin(), asked.end());
    // Three different series, so three requests, each carrying the step that was raised to 1.
    EXPECT_EQ(asked, (std::vector<std::string>{"1.005930.1.0..800", "1.005930.5.1..800", "1.005930.6.1..800"}));
}

TEST(HostCell, TitleStepTimeAndViewNotice)
{
    GridFixture f;
    ASSERT_TRUE(f.mgr->ChangeGridCount(2, 2));
    TQuoteValuePtr day = f.Series("005930", 1);
    day->Group()->SetCodeName("삼성전자");
    f.Show(1, day);
    EXPECT_EQ(f.mgr->Items(1)->ChartForm()->CodeNameLabel()->text().toStdString(), " 삼성전자");
    // Cell index 1 of a 2 x 2 grid shows as 2/4.
    EXPECT_EQ(f.mgr->Items(1)->ChartForm()->ChartLabel()->text().toStdString(), "일[2/4]");
    f.Show(0, f.Series("005930", 5, 5));
    // A minute series with step 5 shows its step before the unit.
    EXPECT_EQ(f.mgr->Items(0)->ChartForm()->ChartLabel()->text().toStdString(), "5분[1/4]");

    TfrmChart* cell = f.mgr->Items(0)->ChartForm();
    for (QAction* a : cell->TimeMenu()->actions())
        if (a->text() == "2" || a->text() == "0.1") {
            a->trigger();
            // The move speed is the menu text times 1000: "2" gives 2000 and "0.1" gives 100.
            EXPECT_EQ(cell->Chart()->ChartBar().MoveSpeed, a->text() == "2" ? 2000 : 100);
        }
    // After both entries are triggered the default action is still the "2" entry.
    EXPECT_EQ(cell->TimeMenu()->defaultAction()->text(), "2");
    std::vector<std::string> entries;
    for (QAction* a : cell->SetupMenu()->actions())
        if (!a->isSeparator())
            entries.push_back(a->text().toStdString());
    EXPECT_EQ(entries, (std::vector<std::string>{"차트 설정", "화면 프린트", "설정 초기화", "설정 불러오기",
                                                 "설정 저장하기", "확대", "보기", "차트 우측 여백 조절",
                                                 "수치조회", "수치조회선색상", "색상설정&&옵션"}));
}

// A strategy that does not work on a cell's chart is refused with its text
// in a box that does not hold up the cell; nothing is added.
TEST(HostCell, AStrategyThatRefusesTheChartShowsItsTextInABox)
{
    GridFixture f;
    f.Show(0, f.Series("005930", 1));
    TKivChart* chart = f.mgr->Items(0)->Chart();
    // The lambda walks every live widget on each call, so it sees boxes made after it was defined.
    const auto refusals = [] {
        std::vector<QMessageBox*> boxes;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->text() == "틱봉, 분봉에서만 사용 가능합니다.")
                boxes.push_back(box);
        return boxes;
    };
    ASSERT_TRUE(refusals().empty());
    // The strategy works only on minute and tick charts, so on this day chart Add gives nullptr.
    EXPECT_EQ(chart->Add(ctChart, "시5", -1), nullptr);  // minute and tick charts only
    const std::vector<QMessageBox*> shown = refusals();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0]->isVisible());
    // The box must not block the whole application.
    EXPECT_FALSE(shown[0]->isModal() && shown[0]->windowModality() == Qt::ApplicationModal);
    EXPECT_TRUE(f.boxes.empty());  // no modal box of the platform
    // The boxes are deleted so that later scans of all widgets do not find them.
    for (QMessageBox* box : shown) delete box;
}

// A tick through the grid redraws only the columns it changed on the charts
// of its code (the same pixels as a whole frame), and nothing on a chart of
// another code.
TEST(HostCell, TickRedrawsOnlyWhatItChanged)
{
    GridFixture f;
    ASSERT_TRUE(f.mgr->ChangeGridCount(2, 1));
    TQuoteValuePtr day = f.Series("005930", 1);
    f.Show(0, day);
    f.Show(1, f.Series("000660", 1));
    TKivChart* chart = f.mgr->Items(0)->Chart();
    TKivChart* other = f.mgr->Items(1)->Chart();
    // The grid is not shown: the charts get a size of their own, and panes.
    for (TKivChart* c : {chart, other}) {
        // Each chart is given its own size and two panes so it can render while the grid is not
        // shown.
        c->resize(640, 420);
        c->Add(ctChart, "가격", -1);
        c->Add(ctChart, "거래량", -1);
    }
    // The last random-walk bar supplies the date, time and volume for every tick.
    const kivtest::TBar last = kivtest::RandomWalk(7, 60, 1, 0).back();
    const auto tick = [&](double price) {
        // An ASSERT inside the lambda only leaves the lambda, so the test goes on after a failed
        // price update.
        ASSERT_TRUE(day->Group()->UpdatePrice(last.Date, last.Time, price, last.V, 0, 0));
        f.mgr->ChartLastUpdate(day->Group());
        chart->renderFrameIfDirty();
        other->renderFrameIfDirty();
    };
    // The first tick of the day sets the day's running totals.
    tick(last.C);
    // Every render counts in frameRenders(), a partial one in partialRenders() too.
    const quint64 partial = chart->partialRenders(), whole = chart->frameRenders() - partial;
    const quint64 otherRenders = other->frameRenders();
    const double prices[] = {last.L, last.H, (last.L + last.H) / 2, last.C};
    for (double price : prices)
        tick(price);
    // Each of the four ticks adds exactly one partial render.
    EXPECT_EQ(chart->partialRenders() - partial, std::size(prices));
    // No whole render is added by the ticks.
    EXPECT_EQ(chart->frameRenders() - chart->partialRenders(), whole);
    // The chart of the other code renders nothing during the ticks.
    EXPECT_EQ(other->frameRenders(), otherRenders);
    // Zero pixels may differ between the partial result and a whole render; the name labels the
    // comparison.
    EXPECT_EQ(kivtest::PixelsOffTheWholeRender(*chart, "host_grid_tick"), 0);
}
