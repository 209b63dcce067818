// The decoders: replies and pushes, packed by the TR definitions exactly as
// the servers send them, reach the chart library as the calls they stand
// for.
#include "ScreenFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <random>

#include "MarketData.h"
#include "StockSearch.h"

using screentest::DataModule;
using kivservers::TRRecord;

namespace {

using Row = std::map<std::string, std::string>;

// Keeps only the bar calls, the AddOHLC and UpdateChart lines, matched as prefixes through rfind
// at position 0, so a bar expectation ignores any other call the decoder records around them.
std::vector<std::string> bars(const std::vector<std::string>& calls)
{
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind("AddOHLC ", 0) == 0 || c.rfind("UpdateChart ", 0) == 0)
            out.push_back(c);
    return out;
}

} // namespace

TEST_F(DataModule, BarRowsAreRepairedScaledAndAdded)
{
    TRRecord stock(definition("TRN03001"));
    stock.set("시장", "1");
    stock.set("종목코드", "005930");
    stock.set("주기", "5");
    stock.set("기간", "1");
    // Four rows test the row repair. A full row passes unchanged, with 예약1 as the last argument. A
    // row with an open but no close becomes one flat bar at 7150 with volume 0. A row holding only
    // a date yields no bar. A row with just a close and a volume is drawn flat at 7300.
    for (const Row& row : {Row{{"날짜", "20240102"}, {"시가", "7100"}, {"고가", "7200"}, {"저가", "7000"},
                               {"종가", "7150"}, {"거래량", "1000"}, {"예약1", "5"}},
                           Row{{"날짜", "20240103"}, {"시가", "7150"}, {"고가", "7300"}, {"저가", "7000"}},
                           Row{{"날짜", "20240104"}},
                           Row{{"날짜", "20240105"}, {"종가", "7300"}, {"거래량", "20"}}})
        stock.addRow() = row;
    deliver("TRN03001", stock.bytes());
    // 주기 5 with 기간 1 reaches the library as period 1, step 0, and the reply ends with one
    // UpdateChart whose field argument is empty.
    EXPECT_EQ(bars(fakechart::calls()),
              (std::vector<std::string>{"AddOHLC 1|005930|1|0|20240102|0|7100|7200|7000|7150|1000|0|5",
                                        "AddOHLC 1|005930|1|0|20240103|0|7150|7150|7150|7150|0|0|0",
                                        "AddOHLC 1|005930|1|0|20240105|0|7300|7300|7300|7300|20|0|0",
                                        "UpdateChart 1|005930|1|0|"}));

    // Sector bars come in hundredths; a KOSDAQ sector code is market 3.
    for (const auto& [code, market] : {std::pair{"201", "3"}, {"001", "2"}}) {
        // Each code needs a fresh call list, since calls() keeps every call made in the process.
        fakechart::calls().clear();
        TRRecord sector(definition("TRN03001"));
        sector.set("시장", "2");
        sector.set("종목코드", code);
        sector.set("주기", "4");
        sector.set("기간", "3");
        // Worked example: 종가 123456 arrives as 1234.56 and 시가 123400 as 1234. The time of day is
        // passed through, and 주기 4 with 기간 3 becomes period 5, step 3.
        sector.addRow() = {{"날짜", "20240105"}, {"시간", "9030000"}, {"시가", "123400"}, {"고가", "123500"},
                           {"저가", "123300"}, {"종가", "123456"}, {"거래량", "7"}, {"예약1", "9"}};
        deliver("TRN03001", sector.bytes());
        EXPECT_EQ(bars(fakechart::calls()),
                  (std::vector<std::string>{std::string("AddOHLC ") + market + "|" + code +
                                                "|5|3|20240105|9030000|1234|1235|1233|1234.56|7|0|0",
                                            std::string("UpdateChart ") + market + "|" + code + "|5|3|"}));
    }
}

TEST_F(DataModule, EveryPeriodCodeOfABarReplyMapsBack)
{
    struct Case {
        int cycle;
        const char* periodStep; // "" when the reply is dropped
    };
    // The expected pairs show that cycles 2 and 4 take their step from 기간 (10 here), cycles 5 to 8
    // map to periods 1 to 4 with step 0, and cycles 1, 3 and 9 drop the reply.
    for (const Case c : {Case{2, "6|10"}, {4, "5|10"}, {5, "1|0"}, {6, "2|0"}, {7, "3|0"}, {8, "4|0"}, {1, ""},
                         {3, ""}, {9, ""}}) {
        SCOPED_TRACE(c.cycle);
        fakechart::calls().clear();
        TRRecord reply(definition("TRN03001"));
        reply.set("시장", "1");
        reply.set("종목코드", "005930");
        reply.set("주기", c.cycle);
        reply.set("기간", "10");
        reply.addRow() = {{"날짜", "20240105"}, {"종가", "100"}};
        deliver("TRN03001", reply.bytes());
        // An empty periodStep selects the dropped case, checked by its first character being the
        // terminator.
        if (*c.periodStep == 0) {
            EXPECT_TRUE(fakechart::calls().empty());
        } else {
            EXPECT_EQ(fakechart::of("UpdateChart"),
                      std::vector<std::string>{std::string("1|005930|") + c.periodStep + "|"});
        }
    }
}

TEST_F(DataModule, BarRepliesWithoutRowsOrWithTooManyAreDropped)
{
    // No rows are added, so only the count varies: a zero count, a negative count and one past
    // 20000 must each leave the library untouched.
    for (const char* count : {"0", "-1", "20001"}) {
        SCOPED_TRACE(count);
        fakechart::calls().clear();
        TRRecord reply(definition("TRN03001"));
        reply.set("시장", "1");
        reply.set("종목코드", "005930");
        reply.set("주기", "5");
        reply.set("데이타건수", count);
        deliver("TRN03001", reply.bytes());
        EXPECT_TRUE(fakechart::calls().empty());
    }
}

TEST_F(DataModule, ErrorRepliesChangeNothing)
{
    TRRecord reply(definition("TRN03001"));
    reply.set("시장", "1");
    reply.set("종목코드", "005930");
    reply.set("주기", "5");
    reply.addRow() = {{"날짜", "20240105"}, {"종가", "100"}};
    // The same reply with one row is delivered twice with a nonzero fourth argument, -1 and then
    // 8001, and neither delivery may reach the library.
    deliver("TRN03001", reply.bytes(), false, -1);
    deliver("TRN03001", reply.bytes(), false, 8001);
    EXPECT_TRUE(fakechart::calls().empty());
}

namespace {

// Builds a price push for 005930 from one definition with fixed fields, varying only price, volume
// and 외국인날짜, so each case in the next test differs in the one field that chooses its branch.
TRRecord stockPush(const TTRItem& def, const char* price, const char* volume, const char* foreignDate)
{
    TRRecord push(def);
    push.set("종목코드", "005930");
    push.set("시간", "9301512");
    push.set("현재가", price);
    push.set("기준가", "70000");
    push.set("대비", "1000");
    push.set("시가", "70100");
    push.set("고가", "71200");
    push.set("저가", "69900");
    push.set("매도가", "71100");
    push.set("매수가", "71000");
    push.set("거래량", volume);
    push.set("전일거래량", "900000");
    push.set("거래대금", "9876543210");
    push.set("PER", "1245");
    push.set("PBR", "132");
    push.set("ROE", "1020");
    push.set("외국인날짜", foreignDate);
    push.set("외국인", "52310");
    push.set("기관", "-10220");
    return push;
}

} // namespace

TEST_F(DataModule, StockPricePushFillsThePriceBoardAndTicksTheLastBar)
{
    const TTRItem& def = definition("TRN02001", true);
    // Board pairs shared by the push cases. Key 4 is 대비 over 기준가 in percent (1000 / 70000 × 100 =
    // 1.42857142857143), and keys 51 to 53 are PER, PBR and ROE in hundredths, for example 1245 to
    // 12.45.
    const std::string board17 = "1=0,2=9301512,3=71000,4=1.42857142857143,5=70000,6=1000,7=70100,8=71200,9=69900,"
                                "10=71100,11=71000,15=1500,14=900000,17=9876543210,51=12.45,52=1.32,53=10.2";
    // With 외국인날짜 "0" the board fills 17 of its 23 slots (highest index 22), and the tick repeats
    // price, volume and turnover under date 20240105.
    deliver("TRN02001", stockPush(def, "71000", "1500", "0").bytes(), true);
    EXPECT_EQ(fakechart::calls(),
              (std::vector<std::string>{"SetGroupValue 4242|1|005930|17|22|22|" + board17,
                                        "UpdateGroupValue 1|005930|20240105|9301512|71000|1500|9876543210|0"}));

    // A foreign date equal to the tick's date adds key 20 as 1, and an earlier one adds it as 2.
    // Both are followed by 외국인 and 기관 under keys 23 and 22, which raises the count from 17 to 20.
    for (const auto& [date, flag] : {std::pair{"20240105", "1"}, {"20240104", "2"}}) {
        fakechart::calls().clear();
        deliver("TRN02001", stockPush(def, "71000", "1500", date).bytes(), true);
        EXPECT_EQ(fakechart::of("SetGroupValue"),
                  std::vector<std::string>{"4242|1|005930|20|22|22|" + board17 + ",20=" + flag + ",23=52310,22=-10220"});
    }

    // No price: nothing; no volume: the board only.
    fakechart::calls().clear();
    // A price of 0 suppresses both the board and the tick, while a volume of 0 keeps the board but
    // drops UpdateGroupValue.
    deliver("TRN02001", stockPush(def, "0", "1500", "0").bytes(), true);
    EXPECT_TRUE(fakechart::calls().empty());
    deliver("TRN02001", stockPush(def, "71000", "0", "0").bytes(), true);
    EXPECT_EQ(fakechart::of("SetGroupValue").size(), 1u);
    EXPECT_TRUE(fakechart::of("UpdateGroupValue").empty());
}

// A window that counts its repaints.
class PaintCounter : public QWidget {
public:
    // Incremented once per paintEvent, so the test can tell whether a scheduled repaint ran.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// What a push changed is shown before the screen waits again: the repaint
// the chart library asked for is done when the decoders are through with
// the push, not left to a later round of the event loop.
TEST_F(DataModule, APushIsRepaintedBeforeItsDecodingEnds)
{
    PaintCounter window;
    window.resize(40, 40);
    window.show();
    // Waiting for exposure and then flushing events lets the window's first paints finish, so
    // `before` is not raised later by the window's own showing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const int before = window.paints;
    // update() only schedules a paint. The count must rise by exactly one inside deliver, with no
    // event processing by the test in between.
    window.update();   // as the chart library's tick does
    deliver("TRN02001", stockPush(definition("TRN02001", true), "71000", "1500", "0").bytes(), true);
    EXPECT_EQ(window.paints, before + 1);
}

TEST_F(DataModule, SectorAndFuturesPushesUseHundredthsAndTheirRateUnits)
{
    // Sector prices and turnover arrive in hundredths: 현재가 85050 becomes 850.5 and 거래대금 123456
    // becomes 1234.56. Volumes and investor amounts are passed unscaled.
    TRRecord sector(definition("TRN02002", true));
    sector.set("종목코드", "201");
    sector.set("시간", "10000000");
    sector.set("현재가", "85050");
    sector.set("대비", "-150");
    sector.set("시가", "85100");
    sector.set("고가", "85300");
    sector.set("저가", "84900");
    sector.set("거래량", "4000");
    sector.set("전일거래량", "5000");
    sector.set("거래대금", "123456");
    sector.set("외국인", "12");
    sector.set("기관", "-3");
    deliver("TRN02002", sector.bytes(), true);
    // Worked numbers: key 5 is the previous price, 85050 + 150 = 85200, shown as 852. Key 4 is
    // -150 / 85200 × 100 = -0.176056338028169. Code 201 is reported under market 3, with 14 pairs
    // sent.
    EXPECT_EQ(fakechart::calls(),
              (std::vector<std::string>{
                  "SetGroupValue 4242|3|201|14|20|20|1=2,2=10000000,3=850.5,4=-0.176056338028169,6=-1.5,5=852,7=851,"
                  "8=853,9=849,15=4000,14=5000,17=1234.56,23=12,22=-3",
                  "UpdateGroupValue 3|201|20240105|10000000|850.5|4000|1234.56|0"}));

    // Futures: the rate in hundredths of a percent, turnover beyond 32 bits.
    fakechart::calls().clear();
    TRRecord futures(definition("TRN02004", true));
    futures.set("종목코드", "10100000");
    futures.set("시간", "10000000");
    futures.set("현재가", "34600");
    futures.set("대비", "100");
    futures.set("시가", "34500");
    futures.set("고가", "34700");
    futures.set("저가", "34400");
    futures.set("매도가", "34605");
    futures.set("매수가", "34600");
    futures.set("전미결제", "250000");
    futures.set("미결제", "250100");
    futures.set("거래량", "120000");
    futures.set("거래대금", "10373040000000");
    futures.set("BASIS", "-35");
    deliver("TRN02004", futures.bytes(), true);
    // Here key 4 is 100 / 34500 × 10000 = 28.9855072463768, and key 5 is 34600 - 100 = 34500,
    // shown as 345. BASIS -35 becomes -0.35, while open interest, volume and turnover stay
    // unscaled, 16 pairs in all.
    EXPECT_EQ(fakechart::calls(),
              (std::vector<std::string>{
                  "SetGroupValue 4242|4|10100000|16|20|20|1=2,2=10000000,3=346,4=28.9855072463768,6=1,5=345,7=345,8=347,"
                  "9=344,10=346.05,11=346,12=250000,13=250100,15=120000,17=10373040000000,55=-0.35",
                  "UpdateGroupValue 4|10100000|20240105|10000000|346|120000|10373040000000|0"}));
}

TEST_F(DataModule, InvestorPushesAddTheirColumnsInOrder)
{
    TRRecord stock(definition("TRN04001", true));
    stock.set("종목코드", "005930");
    stock.set("시간", "10000000");
    stock.set("거래량1", "11");
    stock.set("거래량2", "22");
    stock.set("거래량3", "6000000000");
    // The stock push maps 거래량1, 2 and 3 to TPV, TIV and TFV, and 6000000000 must arrive whole
    // rather than cut to 32 bits.
    deliver("TRN04001", stock.bytes(), true);
    TRRecord sector(definition("TRN04002", true));
    sector.set("종목코드", "201");
    sector.set("시간", "10000100");
    sector.set("거래대금1", "1");
    sector.set("거래대금2", "2");
    sector.set("거래대금3", "3");
    sector.set("거래량1", "99");
    // The sector push reads its 거래대금 fields instead, in the order TPV, TFV, TIV, and its 거래량1 of
    // 99 must not appear.
    deliver("TRN04002", sector.bytes(), true);
    // Each push ends with one UpdateChartLast on TIV, and the sector code 201 is reported under
    // market 3.
    EXPECT_EQ(fakechart::calls(), (std::vector<std::string>{"AddValue 1|005930|0|0|TPV|20240105|10000000|11",
                                                            "AddValue 1|005930|0|0|TIV|20240105|10000000|22",
                                                            "AddValue 1|005930|0|0|TFV|20240105|10000000|6000000000",
                                                            "UpdateChartLast 1|005930|0|0|TIV",
                                                            "AddValue 3|201|0|0|TPV|20240105|10000100|1",
                                                            "AddValue 3|201|0|0|TFV|20240105|10000100|2",
                                                            "AddValue 3|201|0|0|TIV|20240105|10000100|3",
                                                            "UpdateChartLast 3|201|0|0|TIV"}));
}

TEST_F(DataModule, InvestorHistoriesAddColumnsAndSubscribeTheirPushes)
{
    TRRecord daily(definition("TRN03002"));
    daily.set("시장", "1");
    daily.set("종목코드", "005930");
    daily.addRow() = {{"시간", "20240104"}, {"데이터1", "1"}, {"데이터2", "7000000000"}, {"데이터3", "3"},
                      {"데이터4", "-8000000000"}};
    // Daily histories keep only 데이터2 as DIV and 데이터4 as DFV. They take the date from 시간 with time
    // 90000 and close with UpdateChart on DFV under period 1.
    deliver("TRN03002", daily.bytes());
    TRRecord sectorDaily(definition("TRN03002"));
    sectorDaily.set("시장", "2");
    sectorDaily.set("종목코드", "201");
    sectorDaily.addRow() = {{"시간", "20240104"}, {"데이터1", "1"}, {"데이터2", "2"}, {"데이터3", "3"}, {"데이터4", "4"}};
    deliver("TRN03002", sectorDaily.bytes());
    EXPECT_EQ(fakechart::calls(), (std::vector<std::string>{"AddValue 1|005930|1|0|DIV|20240104|90000|7000000000",
                                                            "AddValue 1|005930|1|0|DFV|20240104|90000|-8000000000",
                                                            "UpdateChart 1|005930|1|0|DFV",
                                                            "AddValue 3|201|1|0|DIV|20240104|90000|1",
                                                            "AddValue 3|201|1|0|DFV|20240104|90000|3",
                                                            "UpdateChart 3|201|1|0|DFV"}));

    struct Case {
        const char* market;
        const char* code;
        std::vector<std::string> sent;
    };
    // Each intraday reply must subscribe the matching investor push for its code: TRN04001 for a
    // stock, TRN04002 for either sector code, and nothing for market 4.
    for (const Case& c : {Case{"1", "005930", {"SB TRN04001 005930"}}, {"2", "201", {"SB TRN04002 201"}},
                          {"2", "001", {"SB TRN04002 001"}}, {"4", "10100000", {}}}) {
        SCOPED_TRACE(c.code);
        fakechart::calls().clear();
        com->sent.clear();
        TRRecord intraday(definition("TRN03003"));
        intraday.set("시장", c.market);
        intraday.set("종목코드", c.code);
        intraday.addRow() = {{"시간", "9010000"}, {"데이터1", "10"}, {"데이터2", "20"}, {"데이터3", "30"}};
        deliver("TRN03003", intraday.bytes());
        // The decoder reports sector 201 under market 3, so the expectation follows it, while 001
        // keeps market 2.
        const std::string market = std::string(c.code) == "201" ? "3" : c.market;
        const std::string head = "AddValue " + market + "|" + c.code + "|0|0|";
        EXPECT_EQ(fakechart::calls(),
                  (std::vector<std::string>{head + "TPV|20240105|9010000|10", head + "TFV|20240105|9010000|20",
                                            head + "TIV|20240105|9010000|30",
                                            "UpdateChart " + market + "|" + c.code + "|0|0|TFV"}));
        // Comparing the whole sent list also proves that no second subscription is made per reply.
        EXPECT_EQ(com->sent, c.sent);
    }
    // Futures investor pushes have no definition: remembered, nothing sent.
    EXPECT_EQ(dm->FutTrader(), "10100000");
}

TEST_F(DataModule, StrategyListsFillTheSearchPage)
{
    TRRecord names(definition("TRN05001"));
    for (const char* name : {"골든크로스", "신고가 돌파"})
        names.addRow()["전략명"] = name;
    deliver("TRN05001", names.bytes());
    // Each strategy name becomes one AddGroupName of group type 3, in row order.
    EXPECT_EQ(fakechart::calls(), (std::vector<std::string>{"AddGroupName 3|골든크로스", "AddGroupName 3|신고가 돌파"}));

    fakechart::calls().clear();
    TRRecord list(definition("TRN05002"));
    list.set("시간", "13000000");
    list.addRow() = {{"종목코드", "005930"}, {"종목명", "삼성전자"}};
    list.addRow() = {{"종목코드", "000660"}, {"종목명", "SK하이닉스"}};
    // The fifth argument names the strategy the answer belongs to. The list is cleared first, then
    // each row is added with flag 0, the answer's 시간 and "1" before its code.
    deliver("TRN05002", list.bytes(), false, 0, "골든크로스");
    EXPECT_EQ(fakechart::calls(),
              (std::vector<std::string>{"ClearGroup 3|골든크로스",
                                        "AddGroupList 3|0|13000000|골든크로스|1|005930|삼성전자|",
                                        "AddGroupList 3|0|13000000|골든크로스|1|000660|SK하이닉스|"}));

    // An answer that found no stock tells its time all the same: one row
    // with neither code nor name.
    fakechart::calls().clear();
    TRRecord none(definition("TRN05002"));
    none.set("시간", "13010000");
    deliver("TRN05002", none.bytes(), false, 0, "골든크로스");
    EXPECT_EQ(fakechart::calls(), (std::vector<std::string>{"ClearGroup 3|골든크로스",
                                                            "AddGroupList 3|0|13010000|골든크로스|1|||"}));

    fakechart::calls().clear();
    // 1001 rows is one past the limit of 1000, so the whole answer is dropped, ClearGroup
    // included.
    TRRecord tooMany(definition("TRN05002"));
    for (int i = 0; i < 1001; ++i)
        tooMany.addRow() = {{"종목코드", "005930"}, {"종목명", "삼성전자"}};
    deliver("TRN05002", tooMany.bytes(), false, 0, "골든크로스");
    EXPECT_TRUE(fakechart::calls().empty());
}

TEST_F(DataModule, OrderBookTotalsBecomeFuturesColumns)
{
    TRRecord book(definition("SH0", true));
    book.set("종목코드", "10100000");
    book.set("호가접수시간", "100000");
    book.set("총매수잔량", "1200");
    book.set("총매도잔량", "1300");
    book.set("총매수건수", "40");
    book.set("총매도건수", "50");
    // The four order-book totals become futures columns under market 4, stamped with 20240105 and
    // 호가접수시간. The last column written is the one UpdateChartLast names.
    deliver("SH0", book.bytes(), true);
    EXPECT_EQ(fakechart::calls(), (std::vector<std::string>{"AddValue 4|10100000|0|0|TBQTY|20240105|100000|1200",
                                                            "AddValue 4|10100000|0|0|TSQTY|20240105|100000|1300",
                                                            "AddValue 4|10100000|0|0|TBCNT|20240105|100000|40",
                                                            "AddValue 4|10100000|0|0|TSCNT|20240105|100000|50",
                                                            "UpdateChartLast 4|10100000|0|0|TSCNT"}));
}

// The stand-in server's replies, made from the same definitions, decode
// into whole histories for every period the router asks for.
TEST_F(DataModule, StandInHistoriesDecodeForEveryPeriod)
{
    const auto now = std::chrono::system_clock::now();
    // The session clock is pinned to one instant, so the server's today cannot change during the
    // loop and stays the date checked below.
    kivservers::MarketData market(9140, kivservers::SessionClock([now] { return now; }));
    std::string error;
    ASSERT_TRUE(market.load(std::string(KIV_BIN_DIR) + "/S9140_TR.xml", error)) << error;
    // The server's price push is decoded on a clone of the push definition to learn the price the
    // last bar must close at, and MakeRecvData must consume every byte.
    const std::string board = market.push("TRN02001", "005930", 1);
    const std::unique_ptr<TTRItem> price = definition("TRN02001", true).Clone();
    price->RecvBuffer().assign(board.begin(), board.end());
    ASSERT_EQ(price->MakeRecvData(), static_cast<int>(board.size()));
    for (const int period : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(period);
        com->sent.clear();
        fakechart::calls().clear();
        // The request is taken from RQInUse so its exact send buffer can be fed to the server. It
        // is cleared afterwards so the next period finds exactly one request in use.
        dm->RqTRN03001(1, "005930", 120, 5, period);
        ASSERT_EQ(dm->TRMgr()->RQInUse.Count(), 1);
        TTRItem& request = dm->TRMgr()->RQInUse.Items(0);
        const std::vector<std::uint8_t>& input = request.SendBuffer();
        const std::string data = market.reply("TRN03001", comproc::Bytes(input.data(), input.size()));
        dm->TRMgr()->RQInUse.Clear();
        deliver("TRN03001", data);
        const std::vector<std::string> added = fakechart::of("AddOHLC");
        // Period 4 gets between 30 and 119 bars instead of the 120 asked for.
        if (period == 4) { // the history holds fewer years than that
            ASSERT_GE(added.size(), 30u);
            EXPECT_LT(added.size(), 120u);
        } else {
            ASSERT_EQ(added.size(), 120u);
        }
        long long lastStamp = 0;
        for (const std::string& row : added) {
            std::vector<std::string> f;
            SplitToList("|", row, f);
            // The date times 100000000 plus the time orders bars by date and then time, since
            // every time here has at most eight digits. Each stamp must be strictly larger than
            // the one before.
            const long long stamp = std::stoll(f[4]) * 100000000LL + std::stoll(f[5]);
            EXPECT_GT(stamp, lastStamp) << row;
            lastStamp = stamp;
            const double high = std::stod(f[7]), low = std::stod(f[8]), open = std::stod(f[6]), close = std::stod(f[9]);
            EXPECT_LE(low, std::min(open, close)) << row;
            EXPECT_GE(high, std::max(open, close)) << row;
            for (const double price : {open, high, low, close})
                EXPECT_EQ(std::fmod(price, double(kivservers::tickSize(1, std::int64_t(price)))), 0) << row;
        }
        // The history ends on today's bar so far, at the board's price.
        std::vector<std::string> last;
        SplitToList("|", added.back(), last);
        EXPECT_EQ(last[4], std::to_string(market.today()));
        EXPECT_EQ(last[9], std::to_string(price->OutFieldByName("현재가").AsInteger()));
        // Periods 5 and 6 close with step 5, and the others with step 0.
        const std::string step = period >= 5 ? "5" : "0";
        EXPECT_EQ(fakechart::of("UpdateChart"), std::vector<std::string>{"1|005930|" + std::to_string(period) + "|" + step + "|"});
    }
}

// The stand-in server's answers to the searches the screen offers (and to
// one it does not know, which finds nothing) reach the search page as
// answers: the list cleared, then its stocks, or the answer's time alone
// when it found none.
TEST_F(DataModule, StandInSearchAnswersReachThePageWithTheirTime)
{
    const auto now = std::chrono::system_clock::now();
    kivservers::MarketData market(9140, kivservers::SessionClock([now] { return now; }));
    std::string error;
    ASSERT_TRUE(market.load(std::string(KIV_BIN_DIR) + "/S9140_TR.xml", error)) << error;
    // Starts with a name that matches no search, followed by every search the server offers.
    std::vector<std::string> names{"없는 검색"};
    for (const kivservers::StockSearch& search : kivservers::stockSearches())
        names.push_back(search.name);
    int none = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        fakechart::calls().clear();
        dm->RqTRN05002(name);
        ASSERT_EQ(dm->TRMgr()->RQInUse.Count(), 1);
        const std::vector<std::uint8_t>& input = dm->TRMgr()->RQInUse.Items(0).SendBuffer();
        const std::string data = market.reply("TRN05002", comproc::Bytes(input.data(), input.size()));
        dm->TRMgr()->RQInUse.Clear();
        // The answer is decoded locally first to learn its 시간 and how many rows it really carries,
        // which the delivered calls are then checked against.
        const std::unique_ptr<TTRItem> answer = definition("TRN05002").Clone();
        answer->SetRecvData = nullptr; // read here only
        answer->RecvBuffer().assign(data.begin(), data.end());
        answer->MakeRecvData();
        const std::string time = std::to_string(answer->OutFieldByName("시간").AsInteger());
        const int stocks = answer->OutArrayList.RowsCarried();
        // The same bytes then go through the decoder under the search's name.
        deliver("TRN05002", data, false, 0, name);
        const std::vector<std::string>& calls = fakechart::calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), "ClearGroup 3|" + name);
        const std::string row = "AddGroupList 3|0|" + time + "|" + name + "|1|";
        // An empty answer still yields a ClearGroup followed by one row with empty code and name
        // fields.
        if (stocks == 0) {
            ++none;
            EXPECT_EQ(calls, (std::vector<std::string>{"ClearGroup 3|" + name, row + "||"}));
        } else {
            ASSERT_EQ(calls.size(), std::size_t(stocks) + 1);
            for (std::size_t i = 1; i < calls.size(); ++i) {
                // Each stock row starts with the shared prefix, and its code field is not empty.
                EXPECT_EQ(calls[i].rfind(row, 0), 0u) << calls[i];
                EXPECT_NE(calls[i].substr(row.size(), 1), "|") << "a stock has its code";
            }
        }
    }
    // Proves the empty-answer branch was taken at least once.
    EXPECT_GE(none, 1);
}

TEST_F(DataModule, ReconnectionNoticeFollowsTheStatus)
{
    // An old date is set first, so a later status can be seen replacing it.
    dm->SetToday(19990101);
    // Status 301 with 4 opens the reconnection notice and shows it.
    dm->ComMgrRecvStatus(301, 4, "");
    TfrmReLogin* notice = dm->ReLoginForm();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    dm->ComMgrRecvStatus(301, 4, ""); // still the one notice
    EXPECT_EQ(dm->ReLoginForm(), notice);
    // Status 101 with 1 hides the notice and sets today anew.
    dm->ComMgrRecvStatus(101, 1, "");
    EXPECT_FALSE(notice->isVisible());
    EXPECT_NE(dm->Today(), 19990101);
    // Status 101 with 0 removes the notice through a deferred delete, which happens only once
    // posted DeferredDelete events are sent. After that, ReLoginForm reads null.
    dm->ComMgrRecvStatus(101, 0, "");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dm->ReLoginForm(), nullptr);
    // Status 101 with 7 must not bring the notice back.
    dm->ComMgrRecvStatus(101, 7, "");
    EXPECT_EQ(dm->ReLoginForm(), nullptr);
}

// Pushes of several codes reach the chart under each code's own market.
TEST_F(DataModule, EachPushReachesItsOwnCodesGroup)
{
    // A default MarketData is enough here, since only the group prefix and the date are checked,
    // not the prices.
    kivservers::MarketData market;
    std::string error;
    ASSERT_TRUE(market.load(std::string(KIV_BIN_DIR) + "/S9140_TR.xml", error)) << error;
    struct Case {
        const char* trId;
        const char* code;
        const char* group; // market|code of the chart group
    };
    for (const Case& c : {Case{"TRN02001", "005930", "1|005930"}, {"TRN02001", "000660", "1|000660"},
                          {"TRN02002", "001", "2|001"}, {"TRN02002", "201", "3|201"},
                          {"TRN02004", "10100000", "4|10100000"}}) {
        SCOPED_TRACE(c.code);
        fakechart::calls().clear();
        deliver(c.trId, market.push(c.trId, c.code, 1), true);
        const std::vector<std::string> ticks = fakechart::of("UpdateGroupValue");
        ASSERT_EQ(ticks.size(), 1u);
        // The tick must start with the expected market and code followed by the date, so each code
        // lands under its own market even when several codes share one push type.
        EXPECT_EQ(ticks[0].rfind(std::string(c.group) + "|20240105|", 0), 0u) << ticks[0];
    }
}

// Records against hand-made bytes: a strategy name cut after its last whole
// Hangul character, and a 64-bit turnover read whole.
TEST_F(DataModule, RecordsMatchHandMadeBytes)
{
    // Worked example: 21 copies of 가 make 42 bytes, so the field keeps 20 whole characters (40
    // bytes) instead of splitting the 21st.
    std::string name;
    for (int i = 0; i < 21; ++i)
        name += "가"; // CP949 B0 A1: 42 bytes for a 40-byte field
    dm->RqTRN05002(name);
    ASSERT_EQ(dm->TRMgr()->RQInUse.Count(), 1);
    // The eight leading bytes are taken as they stand, followed by the name's bytes.
    std::vector<std::uint8_t> expected = {1, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 20; ++i)
        expected.insert(expected.end(), {0xB0, 0xA1});
    EXPECT_EQ(dm->TRMgr()->RQInUse.Items(0).SendBuffer(), expected);

    // A zeroed 114-byte push with only code, price, volume and turnover set, so every other field,
    // time included, reads as 0.
    std::string push(114, '\0');
    push.replace(0, 6, "005930");
    // Writes value little-endian, lowest byte first, into `bytes` bytes starting at offset at.
    const auto put = [&push](std::size_t at, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            push[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
    };
    put(14, 71000, 4);              // 현재가
    put(34, 5, 4);                  // 거래량
    put(58, 0x123456789ULL, 8);     // 거래대금: 4 886 718 345, past 32 bits
    deliver("TRN02001", push, true);
    // The turnover must print as 4886718345, which holds only if all eight bytes were read.
    EXPECT_EQ(fakechart::of("UpdateGroupValue"),
              std::vector<std::string>{"1|005930|20240105|0|71000|5|4886718345|0"});
}

// A reply's count field may announce more rows than its data carry: every
// decoder reads only the rows carried, whatever the count says.
TEST_F(DataModule, DecodersReadOnlyTheRowsARepliesCarry)
{
    // Each case tells how many library calls two carried rows should produce.
    struct Case {
        const char* trId;
        Row row;
        int perRow;   // library calls per row
        int fixed;    // calls besides the rows
        int limit;    // above it the reply is dropped whole (0: none)
    };
    const Case cases[] = {
        {"TRN03001", {{"날짜", "20240105"}, {"종가", "100"}}, 1, 1, 20000},
        {"TRN03002", {{"시간", "20240104"}, {"데이터1", "1"}}, 2, 1, 0},
        {"TRN03003", {{"시간", "9010000"}, {"데이터1", "10"}}, 3, 1, 0},
        {"TRN05001", {{"전략명", "골든크로스"}}, 1, 0, 0},
        {"TRN05002", {{"종목코드", "005930"}, {"종목명", "삼성전자"}}, 1, 1, 1000},
    };
    for (const Case& c : cases) {
        // The announced counts run from 1000 up to the largest 32-bit int, all far above the two
        // rows carried.
        for (const long long announced : {1000LL, 20000LL, 5000000LL, 2147483647LL}) {
            SCOPED_TRACE(std::string(c.trId) + " announcing " + std::to_string(announced));
            fakechart::calls().clear();
            TRRecord reply(definition(c.trId));
            reply.set("시장", "1");
            reply.set("종목코드", "005930");
            reply.set("주기", "5");
            reply.set("데이타건수", announced);
            reply.addRow() = c.row;
            reply.addRow() = c.row;
            deliver(c.trId, reply.bytes(), false, 0, "골든크로스");
            // Worked example: TRN03001 announcing 1000 expects 2 × 1 + 1 = 3 calls, while
            // announcing 5000000 exceeds its limit of 20000 and expects none. TRN05002 announcing
            // 1000 is not above its limit, so it expects ClearGroup plus two rows.
            const bool dropped = c.limit > 0 && announced > c.limit;
            ASSERT_EQ(fakechart::calls().size(), dropped ? 0u : std::size_t(2 * c.perRow + c.fixed));
        }
    }
}

// Replies and pushes of random bytes: nothing beyond the rows their data
// could carry reaches the library.
TEST_F(DataModule, RandomRepliesCallTheLibraryOnlyForCarriedRows)
{
    struct Case {
        const char* trId;
        bool push;
        int perRow;
    };
    const Case cases[] = {{"TRN02001", true, 0}, {"TRN02002", true, 0}, {"TRN02004", true, 0},
                          {"TRN04001", true, 0}, {"TRN04002", true, 0}, {"SH0", true, 0},
                          {"TRN03001", false, 1}, {"TRN03002", false, 2}, {"TRN03003", false, 3},
                          {"TRN05001", false, 1}, {"TRN05002", false, 1}};
    // A fixed seed makes every run produce the same 200 inputs per case, so a failure reproduces.
    std::mt19937 random(149);
    for (const Case& c : cases) {
        const TTRItem& def = definition(c.trId, c.push);
        // Sizes of the fixed part and of one array row; pushes without an array give a rowSize of
        // 0.
        const int scalar = def.OutFieldList.RecordSize();
        const int rowSize = def.OutArrayList.RecordSize();
        for (int i = 0; i < 200; ++i) {
            // Lengths run from empty to four rows past the fixed part. std::max lets definitions
            // without rows still get up to four bytes beyond their fixed part.
            const int length = std::uniform_int_distribution<int>(0, scalar + 4 * std::max(rowSize, 1))(random);
            std::string data(static_cast<std::size_t>(length), '\0');
            for (char& b : data)
                b = static_cast<char>(random());
            SCOPED_TRACE(std::string(c.trId) + " of " + std::to_string(length) + " bytes");
            fakechart::calls().clear();
            deliver(c.trId, data, c.push, 0, "골든크로스");
            // Worked example: with a fixed part of S bytes and rows of R bytes, a length of S + 2R
            // + 3 carries 2 rows, so TRN03003 may make at most 2 × 3 + 5 = 11 calls. Any length
            // below S carries none.
            const int carried = rowSize > 0 ? std::max(length - scalar, 0) / rowSize : 0;
            // At most five calls besides the rows (the order-book push).
            ASSERT_LE(fakechart::calls().size(), std::size_t(carried * c.perRow + 5));
        }
    }
}
