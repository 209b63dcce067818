// The control bar with the code box, the master lists and the code search
// dialog: what the user types or picks reaches the chart; what the program
// writes into the bar reaches nothing.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <fstream>

#include "ScreenFixture.h"
#include "UBoard.h"
#include "UCodeSearch.h"
#include "UKivCodeEdit.h"
#include "UKivMaster.h"
#include "platform/text.h"

using screentest::DataModule;
using screentest::WriteMaster;

namespace {

std::string ReadAll(const QString& file)
{
    std::ifstream in(file.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// ChangeCode calls: "type|market|code|period|step|digits|max|name|sub".
std::vector<std::string> ChartChanges()
{
    std::vector<std::string> out;
    for (const std::string& c : fakechart::of("ChangeCode"))
        out.push_back(c.substr(c.find('|') + 1));
    fakechart::calls().clear();
    return out;
}

class Bars : public DataModule {
protected:
    void SetUp() override
    {
        DataModule::SetUp();
        folder = dir.path().toStdString();
        const auto mst = folder / "Mst"; // the folder is found whatever its case
        WriteMaster(mst / kivmaster::KospiFile, {{"005930", "삼성전자"}, {"000660", "SK하이닉스"}}, 6);
        WriteMaster(mst / kivmaster::KosdaqFile, {{"035720", "카카오"}, {"068270", "셀트리온"}, {"091990", "가온"}},
                    6);
        WriteMaster(mst / kivmaster::FuturesFile,
                    {{"K2FA0200", "연결선물"}, {"101V3000", "F 202603"}, {"101V6000", "F 202606"}}, 8);
        dm->ReadMasters(folder);
        control.SetDataModule(dm.get());
        control.CodeBox()->SetPath(dir.path());
        control.CodeBox()->ScanData = QString::fromStdString(dm->StockScanData());
        fakechart::calls().clear();
    }

    QTemporaryDir dir;
    std::filesystem::path folder;
};

} // namespace

TEST_F(Bars, MastersAreReadSortedAndLookedUp)
{
    std::vector<std::string> codes;
    for (const TMASTER& m : dm->StockCodes())
        codes.push_back(m.Code + ":" + std::to_string(m.Position));
    // Positions continue from the KOSPI file into the KOSDAQ file.
    EXPECT_EQ(codes, (std::vector<std::string>{"000660:1", "005930:0", "035720:2", "068270:3", "091990:4"}));
    // Names in Korean order (Hangul before Latin letters), one "name=code\r"
    // each.
    EXPECT_EQ(dm->StockScanData(),
              "가온=091990\r삼성전자=005930\r셀트리온=068270\r카카오=035720\rSK하이닉스=000660\r");
    std::string name;
    EXPECT_TRUE(dm->FindMasterName(1, "068270", name));
    EXPECT_EQ(name, "셀트리온");
    EXPECT_TRUE(dm->FindMasterName(4, "K2FA0200", name));
    EXPECT_EQ(name, "연결선물");
    EXPECT_FALSE(dm->FindMasterName(2, "005930", name));
    EXPECT_FALSE(dm->FindMasterName(1, "999999", name));
    EXPECT_EQ(name, "");

    // Without the KOSPI file the KOSDAQ file is still read.
    std::filesystem::remove(folder / "Mst" / kivmaster::KospiFile);
    dm->ReadMasters(folder);
    EXPECT_EQ(dm->StockCodes().size(), 3u);
    EXPECT_TRUE(dm->FindMasterName(1, "035720", name));
    std::filesystem::remove_all(folder / "Mst");
    dm->ReadMasters(folder);
    EXPECT_TRUE(dm->StockCodes().empty());
    EXPECT_TRUE(dm->FutCodes().empty());
}

TEST_F(Bars, CodeCheckChartsKnownCodesOnly)
{
    control.SetPeriodStep(5, 15);
    struct Case {
        int market;
        const char* code;
        std::vector<std::string> changes;
    };
    const Case cases[] = {
        {1, "005930", {"1|1|005930|5|15|0|1000|삼성전자|"}},
        // A stock typed under a sector market is charted as a stock.
        {2, "035720", {"1|1|035720|5|15|0|1000|카카오|"}},
        {2, "201", {"1|3|201|5|15|2|1000|KOSDAQ|4"}},
        {3, "001", {"1|2|001|5|15|2|1000|KOSPI|2"}},
        {1, "999", {}},
        {1, "123456", {}},
        {1, "00593", {}},
        {4, "101V3000", {"1|4|101V3000|5|15|2|1000|F 202603|"}},
        {4, "101V9000", {}},
        {5, "19USDSP", {}},
        {8, "DJI@DJI", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dm->CodeCheck(c.market, c.code, -1), -1);
        EXPECT_EQ(ChartChanges(), c.changes) << c.market << " " << c.code;
    }
    dm->CodeCheck(1, "201", -1);
    EXPECT_EQ(control.CodeName(), "KOSDAQ");
    EXPECT_EQ(control.SubCode(), "4");
    EXPECT_EQ(control.Code(), "201");
    ChartChanges();
    // No step for a day chart.
    control.SetPeriodStep(1, 0);
    dm->CodeCheck(1, "000660", -1);
    EXPECT_EQ(ChartChanges(), std::vector<std::string>{"1|1|000660|1|0|0|1000|SK하이닉스|"});
}

TEST_F(Bars, TypingAStockCodeChartsItAtItsSixthCharacter)
{
    control.SetMarketCode(1, "005930", "삼성전자");
    EXPECT_TRUE(ChartChanges().empty());
    QLineEdit* box = control.CodeBox();
    box->clear();
    for (const char* typed : {"0", "00", "000", "0006", "00066"})
        box->setText(QString::fromLatin1(typed)); // "000" is no sector code: nothing
    EXPECT_TRUE(ChartChanges().empty());
    box->setText(QStringLiteral("000660"));
    EXPECT_EQ(ChartChanges(), std::vector<std::string>{"1|1|000660|1|0|0|1000|SK하이닉스|"});
    EXPECT_EQ(control.CodeName(), "SK하이닉스");
    // Enter checks the code again.
    control.CodeBoxEnter();
    EXPECT_EQ(ChartChanges().size(), 1u);
    // The code charted is at the top of the stock history.
    EXPECT_EQ(control.CodeBox()->HistName(), "VEZ_STOCK");
    EXPECT_EQ(control.CodeBox()->HistPopup()->Entry(1).first, "000660");
}

TEST_F(Bars, ProgramWritesReachNoHandler)
{
    control.SetMarketCode(1, "005930", "삼성전자");
    const auto& calls = fakechart::calls();
    fakechart::calls().clear();
    control.SetCode("000660", "SK하이닉스");
    control.SetMarketCode(4, "K2FA0200", "아무거나");
    control.SetPeriodStep(6, 5);
    control.SetPeriodStep(1, 0);
    control.SetPeriodStep(5, 3);
    control.SetMaxCount(250);
    control.SetViewCount(120);
    EXPECT_TRUE(calls.empty()) << calls.front();
    EXPECT_EQ(control.CodeName(), "연결선물");
    EXPECT_EQ(control.Period(), 5);
    EXPECT_EQ(control.Step(), 3);
    EXPECT_EQ(control.MaxCount(), 250);
    EXPECT_EQ(control.ViewCount(), 120);
    EXPECT_EQ(control.Domestic()->cb_CandleCnt->currentText(), "3");

    // The router's active-chart notice writes the bar the same way.
    dm->QuoteChange(6, "1.005930.6.5.삼성전자.300.");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(control.Period(), 6);
    EXPECT_EQ(control.Step(), 5);
    EXPECT_TRUE(control.Domestic()->StepButton(5)->isChecked());
}

TEST_F(Bars, PeriodBarChangesThePeriodAndStepOfTheActiveChart)
{
    control.SetMarketCode(1, "005930", "삼성전자");
    TfrmControl01* bar = control.Domestic();
    fakechart::calls().clear();
    struct Step {
        std::function<void()> act;
        std::string change; // period|step of the ChangeCode of type 2
        int period, step;
        const char* box;
    };
    const Step steps[] = {
        {[&] { bar->ClickPeriod(5); }, "5|30", 5, 30, "30"},
        {[&] { bar->EditStep("700"); }, "5|500", 5, 500, "500"},
        {[&] { bar->ClickPeriod(6); }, "6|30", 6, 30, "30"},
        {[&] { bar->EditStep("1500"); }, "6|1000", 6, 1000, "1000"},
        // What is typed stays while it is typed: no 1 of the box's own.
        {[&] { bar->EditStep("abc"); }, "6|1", 6, 1, "abc"},
        {[&] { bar->ClickPeriod(2); }, "2|0", 2, 0, "abc"},
        // A step button while days are shown switches to minutes.
        {[&] { bar->ClickStep(15); }, "5|15", 5, 15, "15"},
        {[&] { bar->ClickStep(2); }, "5|2", 5, 2, "2"},
        {[&] { bar->ClickPeriod(1); }, "1|0", 1, 0, "2"},
    };
    for (const Step& s : steps) {
        s.act();
        const auto changes = ChartChanges();
        ASSERT_EQ(changes.size(), 1u) << s.change;
        EXPECT_EQ(changes[0], "2|1|005930|" + s.change + "|0|1000|삼성전자|") << s.change;
        EXPECT_EQ(control.Period(), s.period) << s.change;
        EXPECT_EQ(control.Step(), s.step) << s.change;
        EXPECT_EQ(bar->cb_CandleCnt->currentText(), QString::fromLatin1(s.box)) << s.change;
    }

    bar->edt_TotalCnt->setText("1500");
    bar->EnterTotalCnt();
    bar->edt_ViewCnt->setText("90");
    bar->EnterViewCnt();
    EXPECT_EQ(fakechart::of("ChangeMaxCount"), std::vector<std::string>{"4242|1500"});
    EXPECT_EQ(fakechart::of("ChangeViewCount"), std::vector<std::string>{"4242|90"});
}

TEST_F(Bars, MarketsChooseTheListTheLengthAndThePeriodBar)
{
    struct Case {
        int market;
        TCodeListType list;
        const char* file;
        bool scan;
        int maxLength;
        bool overseas;
    };
    const Case cases[] = {
        {1, ctHistory, "VEZ_STOCK", true, 6, false},   {2, ctMaster, "VEZ_KOSPI", false, 6, false},
        {3, ctMaster, "VEZ_KOSDAQ", false, 6, false},  {4, ctHistory, "VEZ_FUTOPT", false, 8, false},
        {5, ctHistory, "VEZ_FOREIGN", false, 10, true}, {6, ctHistory, "VEZ_FOREIGN", false, 10, true},
        {8, ctHistory, "VEZ_GLOBAL", false, 10, false},
    };
    for (const Case& c : cases) {
        control.SetMarketCode(c.market, "X", "");
        TKivCodeEdit* box = control.CodeBox();
        EXPECT_EQ(box->ListType, c.list) << c.market;
        EXPECT_EQ(c.list == ctHistory ? box->HistName() : box->MastName, QString::fromLatin1(c.file));
        EXPECT_EQ(box->ActiveScan, c.scan) << c.market;
        EXPECT_EQ(box->MaxLength(), c.maxLength) << c.market;
        EXPECT_EQ(control.OverseasShown(), c.overseas) << c.market;
    }
    // The answer tells whether the box held another code.
    EXPECT_TRUE(control.SetMarketCode(1, "005930", "삼성전자"));
    EXPECT_FALSE(control.SetMarketCode(1, "005930", "삼성전자"));

    // Overseas: period and step come from the overseas bar; a shortcut puts
    // its symbol into the box as the user's text.
    control.SetMarketCode(5, "DJI@DJI", "다우존스");
    fakechart::calls().clear();
    control.Overseas()->ClickPeriod(5);
    EXPECT_EQ(control.Period(), 5);
    EXPECT_EQ(control.Step(), 30);
    control.Overseas()->EditStep("60");
    EXPECT_EQ(ChartChanges(), (std::vector<std::string>{"2|5|DJI@DJI|5|30|2|1000|다우존스|",
                                                        "2|5|DJI@DJI|5|60|2|1000|다우존스|"}));
    control.Overseas()->ClickShortcut(8);
    EXPECT_EQ(control.Code(), "19USDSP");
    EXPECT_TRUE(ChartChanges().empty()); // overseas codes are not charted from the bar

    // An empty code takes the top of the market's list (the user's choice).
    std::ofstream(folder / "VEZ_FUTOPT.HIS", std::ios::binary) << "101V3000;F 202603\r\n101V6000=F 202606\r\n";
    EXPECT_TRUE(control.SetMarketCode(4, "", ""));
    EXPECT_EQ(control.Code(), "101V3000");
    EXPECT_EQ(ChartChanges(), std::vector<std::string>{"1|4|101V3000|1|0|2|1000|F 202603|"});
}

TEST_F(Bars, HistoryPopupKeepsTheCodesUsed)
{
    TKivCodeEdit* box = control.CodeBox();
    control.SetMarketCode(1, "005930", "삼성전자");
    box->SetMaxHist(4); // the title row counts: three entries
    TfrmCodeEditHist* hist = box->HistPopup();
    for (const char* code : {"005930", "000660", "035720"}) {
        std::string name;
        dm->FindMasterName(1, code, name);
        box->AddHistory(QString::fromLatin1(code), QString::fromStdString(name));
    }
    const QString file = box->HistFile();
    const std::string saved = ReadAll(file);
    EXPECT_EQ(saved, platform::text::utf8ToCp949("035720=카카오\r\n000660=SK하이닉스\r\n005930=삼성전자\r\n"));
    box->AddHistory("035720", "카카오"); // already on top: the file stays as it is
    EXPECT_EQ(ReadAll(file), saved);
    box->AddHistory("068270", "셀트리온");
    ASSERT_EQ(hist->Count(), 3);
    EXPECT_EQ(hist->Entry(1).first, "068270");
    EXPECT_EQ(hist->Entry(3).first, "000660");
    box->SetMaxHist(0);
    for (int i = 0; i < 50; ++i)
        box->AddHistory(QString::number(100000 + i), "x");
    EXPECT_EQ(hist->Count(), 53);

    // ";" reads as "=", and the next save writes "=".
    std::ofstream(file.toStdString(), std::ios::binary)
        << platform::text::utf8ToCp949("005930;삼성전자\r\n000660=SK하이닉스\r\n068270;셀트리온\r\n");
    hist->Load();
    ASSERT_EQ(hist->Count(), 3);
    EXPECT_EQ(hist->Entry(1).second, "삼성전자");
    fakechart::calls().clear();
    // Choosing a row charts it and moves it to the top.
    hist->ClickRow(3);
    EXPECT_EQ(control.Code(), "068270");
    EXPECT_EQ(ChartChanges(), std::vector<std::string>{"1|1|068270|1|0|0|1000|셀트리온|"});
    EXPECT_EQ(ReadAll(file),
              platform::text::utf8ToCp949("068270=셀트리온\r\n005930=삼성전자\r\n000660=SK하이닉스\r\n"));
    // Delete mode removes the row and keeps the popup open.
    hist->show();
    hist->cb_Delete->setChecked(true);
    hist->ClickRow(2);
    EXPECT_TRUE(hist->isVisible());
    EXPECT_EQ(ReadAll(file), platform::text::utf8ToCp949("068270=셀트리온\r\n000660=SK하이닉스\r\n"));
    // The title row only hides.
    hist->ClickRow(0);
    EXPECT_FALSE(hist->isVisible());
    EXPECT_TRUE(ChartChanges().empty());
}

TEST_F(Bars, MasterPopupChoosesASectorAndTheChartFollows)
{
    // The installation's sector lists (written when the program is built).
    std::ofstream(folder / "VEZ_KOSDAQ.MST", std::ios::binary)
        << platform::text::utf8ToCp949("201=KOSDAQ\r\n202=KOSDAQ100\r\n");
    control.SetMarketCode(3, "201", "KOSDAQ");
    fakechart::calls().clear();
    TfrmCodeEditMast* mast = control.CodeBox()->MastPopup();
    mast->Load();
    ASSERT_EQ(mast->Count(), 2);
    mast->ClickRow(2);
    EXPECT_EQ(control.Code(), "202");
    EXPECT_EQ(ChartChanges(), std::vector<std::string>{"1|3|202|1|0|2|1000|KOSDAQ100|4"});
    mast->ClickRow(0);
    EXPECT_TRUE(ChartChanges().empty());
}

TEST_F(Bars, NameSearchFollowsTheKoreanOrder)
{
    TKivCodeEdit* box = control.CodeBox();
    control.SetMarketCode(1, "005930", "삼성전자");
    TfrmCodeEditScan* scan = box->ScanPopup();
    auto typed = [&](const char* text) {
        box->setText(QString::fromUtf8(text));
        const int row = scan->Selected();
        return row ? scan->Entry(row).second.toStdString() : std::string();
    };
    box->clear();
    EXPECT_FALSE(scan->isVisible());
    typed("0");
    EXPECT_FALSE(scan->isVisible()); // a digit first never opens it
    EXPECT_EQ(typed("셀"), "셀트리온");
    EXPECT_TRUE(scan->isVisible());
    EXPECT_EQ(typed("ㅅ"), "삼성전자"); // an initial consonant: the first name that starts with it
    EXPECT_EQ(typed("ㅋ"), "카카오");
    EXPECT_EQ(typed("S"), "SK하이닉스");
    EXPECT_EQ(typed("삼성"), "삼성전자");
    EXPECT_EQ(typed("셀트"), "셀트리온");
    EXPECT_EQ(typed("Z"), "셀트리온"); // beyond every name: the selection stays
    fakechart::calls().clear();
    typed("가");
    scan->TakeSelected();
    EXPECT_EQ(control.Code(), "091990");
    EXPECT_EQ(ChartChanges(), std::vector<std::string>{"1|1|091990|1|0|0|1000|가온|"});
}

TEST_F(Bars, CodeSearchDialogChoosesAStockASectorOrAFuture)
{
    control.SetMarketCode(1, "005930", "삼성전자");
    fakechart::calls().clear();
    std::vector<std::function<void(TfrmCodeSearch*)>> users = {
        [](TfrmCodeSearch* d) {
            d->edt_Stock->setText(QStringLiteral("셀"));
            d->StockChosen();
        },
        [](TfrmCodeSearch* d) {
            d->edt_Stock->setText(QStringLiteral("ㅋ")); // by initial consonant
            d->StockChosen();
        },
        [](TfrmCodeSearch* d) { d->SectorChosen(36); }, // the first KOSDAQ sector
        [](TfrmCodeSearch* d) { d->FuturesButton(0); },
        [](TfrmCodeSearch* d) { d->FuturesButton(2); },
        [](TfrmCodeSearch* d) { d->FuturesButton(7); }, // beyond the three lines: nothing
        [](TfrmCodeSearch* d) { d->reject(); },
    };
    std::size_t next = 0;
    control.ExecDialog = [&](QWidget* w) {
        auto* d = static_cast<TfrmCodeSearch*>(w);
        EXPECT_EQ(d->windowTitle(), "종목검색");
        EXPECT_EQ(d->btn_fut[1]->text().toStdString(), "F 202603");
        users.at(next++)(d);
        return d->result();
    };
    const std::vector<std::vector<std::string>> expected = {
        {"1|1|068270|1|0|0|1000|셀트리온|"}, {"1|1|035720|1|0|0|1000|카카오|"},
        {"1|3|201|1|0|2|1000|KOSDAQ|4"},     {"1|4|K2FA0200|1|0|2|1000|연결선물|"},
        {"1|4|101V6000|1|0|2|1000|F 202606|"}, {}, {}};
    for (const auto& e : expected) {
        control.CodeBoxAltButton();
        EXPECT_EQ(ChartChanges(), e) << next;
    }
}

TEST_F(Bars, SpeedButtonSwitchesPriorityAndShowsTheOutcome)
{
    TfrmControl01* bar = control.Domestic();
    std::vector<std::string> asked;
    bool kivcomFound = true;
    bar->SetPriority = [&](std::string_view name, platform::proc::Priority p) {
        asked.push_back(std::string(name) + (p == platform::proc::Priority::High ? " high" : " normal"));
        return name == "S9140.exe" || kivcomFound;
    };
    bar->ClickSpeed();
    EXPECT_TRUE(bar->Speed());
    EXPECT_EQ(bar->SpeedColor(), TfrmControl01::Red);
    kivcomFound = false;
    bar->ClickSpeed();
    EXPECT_FALSE(bar->Speed());
    EXPECT_EQ(bar->SpeedColor(), TfrmControl01::Pale); // the last one worked
    bar->SetPriority = [&](std::string_view, platform::proc::Priority) { return false; };
    bar->ClickSpeed();
    EXPECT_EQ(bar->SpeedColor(), TfrmControl01::Pale);
    EXPECT_EQ(asked, (std::vector<std::string>{"KIVCOM.exe high", "S9140.exe high", "KIVCOM.exe normal",
                                               "S9140.exe normal"}));
}

TEST(BoardTest, PageOnTheConfiguredHostOnly)
{
    QTemporaryDir dir;
    const std::filesystem::path inf = std::filesystem::path(dir.path().toStdString()) / "QZSERVER.INF";
    EXPECT_TRUE(TfrmBoard::BoardUrl(inf).isEmpty());
    std::ofstream(inf) << "[MAIN]\nBOARD_HOST=board.example.com\n";
    EXPECT_EQ(TfrmBoard::BoardUrl(inf).toString(), "https://board.example.com/tarvokboard/list.asp?mcd=d0102");
}

TEST_F(Bars, MaxEndAndScanKeysOfTheCodeBox)
{
    TKivCodeEdit* box = control.CodeBox();
    control.SetMarketCode(1, "005930", "삼성전자");
    std::vector<std::string> ends;
    box->OnMaxEnd = [&](TKivCodeEdit*, const QString& value) { ends.push_back(value.toStdString()); };
    box->setText(" 0006");
    box->setText(" 00066 ");
    EXPECT_TRUE(ends.empty());
    box->setText("000660 ");
    EXPECT_EQ(ends, std::vector<std::string>{"000660"});

    // Down and Up move the scan selection within the list; Enter takes it.
    box->setText(QStringLiteral("가"));
    TfrmCodeEditScan* scan = box->ScanPopup();
    ASSERT_TRUE(scan->isVisible());
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &press);
        QCoreApplication::sendEvent(box, &release);
    };
    key(Qt::Key_Up);
    EXPECT_EQ(scan->Selected(), 1);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(scan->Selected(), 3);
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(scan->Selected(), scan->Count());
    fakechart::calls().clear();
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    EXPECT_FALSE(scan->isVisible());
    EXPECT_EQ(control.Code(), "035720"); // the fourth name: 카카오
}

TEST(SectorListsTest, TheInstallationShipsTheCodeBoxSectorLists)
{
    const QStringList kospi = ReadCodeListFile(QStringLiteral(KIV_BIN_DIR "/VEZ_KOSPI.MST"));
    const QStringList kosdaq = ReadCodeListFile(QStringLiteral(KIV_BIN_DIR "/VEZ_KOSDAQ.MST"));
    ASSERT_EQ(kospi.size(), 36);
    ASSERT_EQ(kosdaq.size(), 40);
    EXPECT_EQ(kospi.front(), "001=KOSPI");
    EXPECT_EQ(kospi[6].toStdString(), "007=이목재");
    EXPECT_EQ(kosdaq[12].toStdString(), "231=오락,문화");
}

// The code box's lists: Escape closes them, and what the user types while
// one is open reaches the box, which keeps the focus or gets it back.
TEST_F(Bars, PopupsCloseOnEscapeAndKeepWhatIsTyped)
{
    control.show();
    control.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
    TKivCodeEdit* box = control.CodeBox();
    control.SetMarketCode(1, "005930", "삼성전자");
    box->setFocus();
    box->selectAll();

    // The name list opens as a name is typed; the box keeps the focus and
    // every key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }));
    QTest::keyClicks(box, "SK");
    TfrmCodeEditScan* scan = box->ScanPopup();
    ASSERT_TRUE(scan->isVisible());
    ASSERT_TRUE(screentest::handleQueuedEvents());
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->text(), "SK");
    EXPECT_EQ(scan->Entry(scan->Selected()).second, "SK하이닉스");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(scan->isVisible());
    EXPECT_EQ(box->text(), "SK");

    // The history list takes the focus; a character typed there goes to the
    // box, and Escape gives the focus back.
    TfrmCodeEditHist* hist = box->HistPopup();
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "a character");
        box->MainButtonClick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == hist->List(); }));
        if (escape)
            QTest::keyClick(hist->List(), Qt::Key_Escape);
        else
            QTest::keyClick(hist->List(), '0');
        EXPECT_FALSE(hist->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }));
        EXPECT_EQ(box->text(), "SK0");
    }
}

// The active chart's notices: one period button pressed (step buttons
// belong to minutes and ticks), and the count box shows the chart's total
// count as each notice tells it.
TEST_F(Bars, ActiveChartNoticesKeepOnePeriodPressedAndShowTheTotalCount)
{
    control.SetMarketCode(1, "005930", "삼성전자");
    TfrmControl01* bar = control.Domestic();
    const auto pressed = [bar] {
        std::vector<std::string> down;
        for (int tag = 1; tag <= 6; ++tag)
            if (bar->PeriodButton(tag)->isChecked())
                down.push_back(bar->PeriodButton(tag)->text().toStdString());
        for (int step : {1, 2, 5, 15, 30})
            if (bar->StepButton(step)->isChecked())
                down.push_back(std::to_string(step));
        return down;
    };
    bar->ClickPeriod(5);
    bar->ClickStep(5);
    ASSERT_EQ(pressed(), (std::vector<std::string>{"분", "5"}));

    dm->QuoteChange(6, "1.005930.1.0.삼성전자.800.");
    EXPECT_EQ(pressed(), std::vector<std::string>{"일"});
    EXPECT_EQ(bar->cb_CandleCnt->currentText(), "5");
    EXPECT_EQ(control.MaxCount(), 800);
    // The count the user enters is the chart's from then on: its redraw
    // tells it back.
    bar->edt_TotalCnt->setText("500");
    bar->EnterTotalCnt();
    EXPECT_EQ(fakechart::of("ChangeMaxCount").back(), "4242|500");
    dm->QuoteChange(6, "1.005930.1.0.삼성전자.500.");
    EXPECT_EQ(control.MaxCount(), 500);
    // The same chart with another total count (a layout loaded).
    dm->QuoteChange(6, "1.005930.1.0.삼성전자.1200.");
    EXPECT_EQ(control.MaxCount(), 1200);

    // Another chart becomes the active one: its period, step and count.
    dm->QuoteChange(6, "1.000660.5.15.SK하이닉스.300.");
    EXPECT_EQ(pressed(), (std::vector<std::string>{"분", "15"}));
    EXPECT_EQ(control.MaxCount(), 300);
}
