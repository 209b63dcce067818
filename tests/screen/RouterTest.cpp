// The router: each chart-library notice becomes the request, subscription
// or unsubscription its key asks for, once.
#include <QComboBox>

#include "ScreenFixture.h"
#include "UKivTRStore.h"

using screentest::DataModule;

namespace {

struct Route {
    int type;
    const char* key;
    std::vector<std::string> sent;
};

} // namespace

TEST_F(DataModule, RouterSendsWhatEachKeyAsksFor)
{
    const Route routes[] = {
        {3, "1.005930.1.0", {"RQ TRN03001 1|005930|5|1|1|800"}},
        {3, "1.005930.1.0..2500", {"RQ TRN03001 1|005930|5|1|1|1800"}},
        {3, "1.005930.1.0..0", {"RQ TRN03001 1|005930|5|1|1|800"}},
        {3, "3.201.5.3..400", {"RQ TRN03001 2|201|4|3|0|400"}},
        {3, "1.005930.6.5..120", {"RQ TRN03001 1|005930|2|5|0|120"}},
        {3, "1.005930.2.0..50", {"RQ TRN03001 1|005930|6|1|1|50"}},
        {3, "1.005930.3.0..50", {"RQ TRN03001 1|005930|7|1|1|50"}},
        {3, "1.005930.4.0..50", {"RQ TRN03001 1|005930|8|1|1|50"}},
        {3, "4.10100000.1.0..50", {"RQ TRN03001 4|10100000|5|1|0|50"}},
        {3, "1.005930.0.0", {}},
        {3, "2.001.0.0.TFV", {"RQ TRN03003 2|001|1000"}},
        {3, "1.001.0.0.TFV", {"RQ TRN03003 2|001|1000"}},
        {3, "1.005930.0.0.TFV", {"RQ TRN03003 1|005930|1000"}},
        {3, "3.201.0.0.TFV", {"RQ TRN03003 2|201|1000"}},
        {3, "5.DJI@DJI.0.0.TFV", {}},
        {3, "1.005930.1.0.DIV", {"RQ TRN03002 1|005930|800"}},
        {3, "4.10100000.1.0.DIV", {"RQ TRN03002 4|10100000|800"}},
        {3, "4.10100000.1.0.TSCNT", {"SB SH0 10100000"}},
        {3, "4.10100000.1.0.TSQTY", {"SB SH0 10100000"}},
        {3, "1.005930.1.0.TSCNT", {}},
        {3, "1.005930.1.0.UDVOLUME", {}},
        {3, "1.005930.1.0.MA5", {}},
        {1, "1.005930.0.0..0.", {"SB TRN02001 005930"}},
        {1, "2.001.0.0.KOSPI.0.2", {"SB TRN02002 001"}},
        {1, "3.201.0.0..0.4", {"SB TRN02002 201"}},
        {1, "4.10100000.0.0..0.", {"SB TRN02004 10100000"}},
        {1, "5.DJI@DJI.0.0..0.", {}},
        {1, "1.005930.0", {}},
        {3, "1.005930.1", {}},
        {4, "1.005930", {}},
        {5, "1.005930.1.0", {}},
        {12, "1.005930.1.0", {}},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(std::to_string(r.type) + " " + r.key);
        com->sent.clear();
        dm->QuoteChange(r.type, r.key);
        EXPECT_EQ(com->sent, r.sent);
        // Open subscriptions are cancelled between the cases, so a later
        // case may subscribe the same code again.
        dm->TRMgr()->SbcAll();
    }
}

TEST_F(DataModule, ASubscriptionIsSentOnceAndCancelledByItsCode)
{
    dm->QuoteChange(1, "1.005930.0.0..0.");
    dm->QuoteChange(1, "1.005930.0.0..0.");
    dm->QuoteChange(1, "1.000660.0.0..0.");
    dm->QuoteChange(2, "1.005930.0.0..0.");
    dm->QuoteChange(2, "3.201.0.0..0.4");
    EXPECT_EQ(com->sent, (std::vector<std::string>{"SB TRN02001 005930", "SB TRN02001 000660",
                                                   "SBC TRN02001 005930"}));
}

// Dropping the investor column of one KOSDAQ sector cancels that code's
// subscription only; other charts keep theirs.
TEST_F(DataModule, DroppingAColumnCancelsOnlyThatCodesSubscription)
{
    ASSERT_TRUE(dm->TRMgr()->SbPacket("TRN04002", {"201"}));
    ASSERT_TRUE(dm->TRMgr()->SbPacket("TRN04002", {"001"}));
    ASSERT_TRUE(dm->TRMgr()->SbPacket("SH0", {"10100000"}));
    ASSERT_TRUE(dm->TRMgr()->SbPacket("SH0", {"10100001"}));
    com->sent.clear();
    dm->QuoteChange(4, "3.201.0.0.TFV.0");
    dm->QuoteChange(4, "4.10100000.0.0.TSQTY.0");
    dm->QuoteChange(4, "4.10100000.0.0.TFV.0"); // no such subscription: nothing goes out
    dm->QuoteChange(4, "1.005930.0.0.TFV.0");   // stocks keep theirs
    EXPECT_EQ(com->sent, (std::vector<std::string>{"SBC TRN04002 201", "SBC SH0 10100000"}));
    EXPECT_EQ(dm->TRMgr()->SBInUse.Count(), 2);
}

TEST_F(DataModule, UpDownVolumeColumnsAreRegisteredOnce)
{
    dm->QuoteChange(3, "1.005930.1.0.UDVOLUME");
    dm->QuoteChange(3, "1.005930.5.1.UDVOLUME");
    dm->QuoteChange(3, "1.000660.1.0.UDVOLUME");
    EXPECT_EQ(dm->FieldList(), (std::vector<std::string>{"1.005930.UDVOLUME", "1.000660.UDVOLUME"}));
    dm->QuoteChange(4, "1.005930.1.0.UDVOLUME");
    EXPECT_EQ(dm->FieldList(), std::vector<std::string>{"1.000660.UDVOLUME"});
    EXPECT_TRUE(com->sent.empty());
}

TEST_F(DataModule, ActiveChartNoticeShowsTheMarketPeriodAndCount)
{
    dm->QuoteChange(6, "1.005930.5.3.삼성전자.250.");
    EXPECT_EQ(form.calls, std::vector<std::string>{"1|005930|삼성전자|0"});
    EXPECT_EQ(control.Period(), 5);
    EXPECT_EQ(control.Step(), 3);
    EXPECT_EQ(control.MaxCount(), 250);

    // A day chart keeps the step; a count of 0 leaves the box alone; a chart
    // without a series sends six dots.
    dm->QuoteChange(6, "2.001.1.7.KOSPI.0.");
    EXPECT_EQ(control.Period(), 1);
    EXPECT_EQ(control.Step(), 0); // no step on a day chart; the step box keeps 3
    EXPECT_EQ(control.Domestic()->cb_CandleCnt->currentText().toStdString(), "3");
    EXPECT_EQ(control.MaxCount(), 250);
    dm->QuoteChange(6, "......");
    EXPECT_EQ(form.calls.back(), "0|||0");
    EXPECT_TRUE(com->sent.empty());
}

TEST_F(DataModule, StrategyRequestsCarryTheirInputs)
{
    dm->RqTRN05001();
    dm->RqTRN05002("골든크로스");
    EXPECT_EQ(com->sent, (std::vector<std::string>{"RQ TRN05001 1|", "RQ TRN05002 1|1|골든크로스"}));
}

// The catalogue is built into the program from the definitions file: the
// same definitions in the same order, with no file read at run time.
TEST_F(DataModule, CarriesTheCatalogueOfTheDefinitionsFile)
{
    TTRItemList rq, sb;
    std::string error;
    ASSERT_TRUE(LoadTRDefinitions(KIV_SOURCE_DIR "/client/data/S9140_TR.xml", rq, sb, error)) << error;
    for (const auto& [file, carried] : {std::pair{&rq, &dm->TRMgr()->RQList}, {&sb, &dm->TRMgr()->SBList}}) {
        ASSERT_EQ(carried->Count(), file->Count());
        for (int i = 0; i < file->Count(); ++i) {
            const TTRItem& a = file->Items(i);
            const TTRItem& b = carried->Items(i);
            EXPECT_EQ(b.TRID, a.TRID);
            EXPECT_EQ(b.Server, a.Server);
            EXPECT_EQ(b.OutFieldList.RecordSize(), a.OutFieldList.RecordSize()) << a.TRID;
            EXPECT_EQ(b.OutArrayList.RecordSize(), a.OutArrayList.RecordSize()) << a.TRID;
            EXPECT_EQ(b.InFieldList.RecordSize(), a.InFieldList.RecordSize()) << a.TRID;
        }
    }
    EXPECT_EQ(dm->TRMgr()->RQList.Count(), 9);
    EXPECT_EQ(dm->TRMgr()->SBList.Count(), 12);
}
