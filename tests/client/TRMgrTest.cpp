// The TR manager over the screen program's catalogue, sending through the
// communication client to a fake process window.
#include <gtest/gtest.h>

#include <QObject>

#include <fstream>

#include "FakeWindows.h"
#include "UKivZUTRMgr.h"
#include "platform/fs.h"
#include "platform/reg.h"
#include "test_env.h"

using namespace clienttest;
using namespace std::chrono_literals;

namespace {

struct Delivered {
    std::string trid;
    int svcType, clientUse, state;
    std::string text; // a field or row value the test asks for
};

class TRMgrTest : public ::testing::Test {
protected:
    TRMgrTest()
    {
        com.setOnMessage([this](const Received& r) -> std::intptr_t {
            if (r.msg != platform::WM_COPYDATA)
                return 0;
            if (r.dwData == comproc::CD_SUBSCRIBE && refuseSubscriptions > 0) {
                --refuseSubscriptions;
                return 0;
            }
            if (r.dwData == comproc::CD_REQUEST || r.dwData == comproc::CD_SUBSCRIBE)
                return nextSerial += 100;
            return r.dwData == comproc::CD_UNSUBSCRIBE ? 1 : 0;
        });
        comMgr->ComName = "TESTCOM";
        comMgr->Initialize();
        trMgr->SetZUComMgr(comMgr);
        trMgr->SetUseTrim(true);
        std::string error;
        EXPECT_TRUE(trMgr->LoadDefinitions(std::string(KIV_BIN_DIR) + "/S9140_TR.xml", error)) << error;
        trMgr->OnRecvData = [this](void* sender, TTRItem* item, const std::string& trid, int svc, int use,
                                   int state, const std::string&) {
            EXPECT_EQ(sender, item);
            delivered.push_back({trid, svc, use, state, read ? read(*item) : std::string()});
        };
    }

    // The blocks the process received with that code.
    std::vector<Bytes> blocks(std::uintptr_t code) const
    {
        std::vector<Bytes> out;
        for (const Received& r : com.received())
            if (r.msg == platform::WM_COPYDATA && r.dwData == code)
                out.push_back(r.bytes);
        return out;
    }

    static std::string data(const Bytes& block) { return std::string(block.begin() + 88, block.end()); }

    platform::MessageLoop loop;
    FakeLogViewer viewer;
    FakeWindow com{"TESTCOM"};
    std::atomic<int> nextSerial{100};
    std::atomic<int> refuseSubscriptions{0};
    TKivDataModule module;
    TKivZUComMgr* comMgr = new TKivZUComMgr(&module);
    TKivZUTRMgr* trMgr = new TKivZUTRMgr(&module);
    std::vector<Delivered> delivered;
    std::function<std::string(TTRItem&)> read;
};

Bytes le32(std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    return {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
}

std::string le32Text(std::int32_t v)
{
    const Bytes b = le32(v);
    return std::string(b.begin(), b.end());
}

} // namespace

TEST_F(TRMgrTest, RequestFillsTheInputFieldsInOrder)
{
    ASSERT_TRUE(trMgr->RqPacket("TRN03001", {"1", "  005930"}, 5));
    ASSERT_TRUE(trMgr->RqPacket("TRN05001", {"1", "2", "3", "4"}, 0)); // surplus values ignored
    EXPECT_FALSE(trMgr->RqPacket("TRN99999", {"1"}, 0));

    const auto requests = blocks(comproc::CD_REQUEST);
    ASSERT_EQ(requests.size(), 2u);
    // Fields without a value keep the definition's: blanks for text, 0 for numbers.
    EXPECT_EQ(data(requests[0]), le32Text(1) + "005930" + std::string(26, ' ') + std::string(16, '\0'));
    EXPECT_EQ(data(requests[1]), le32Text(1) + le32Text(2));
    ASSERT_EQ(trMgr->RQInUse.Count(), 2);
    EXPECT_EQ(trMgr->RQInUse.Items(0).ClientUse, 5);
    EXPECT_EQ(trMgr->RQList.FindTRItem("TRN03001")->ClientUse, 5);
}

TEST_F(TRMgrTest, ReplyReachesOnRecvDataAndFreesTheClone)
{
    com.setOnMessage([this](const Received& r) -> std::intptr_t {
        if (r.dwData != comproc::CD_REQUEST)
            return 0;
        platform::replyMessage(300);
        Bytes out = le32(1);
        for (const Bytes& part : {le32(0), le32(2)})
            out.insert(out.end(), part.begin(), part.end());
        const std::string first = platform::text::utf8ToCp949("추세") + std::string(36, ' ');
        const std::string second = "BREAK" + std::string(35, ' ');
        out.insert(out.end(), first.begin(), first.end());
        out.insert(out.end(), second.begin(), second.end());
        sendBlock(r.wParam, 300, comproc::CD_REPLY, replyBlock("", "0", "", out));
        return 0;
    });
    read = [](TTRItem& item) {
        return item.OutFieldByName("데이타건수").Value() + "|" + item.OutArrayByName("전략명")->AsString(0) + "|" +
               item.OutArrayByName("전략명")->AsString(1);
    };
    ASSERT_TRUE(trMgr->RqPacket("TRN05001", {"1"}, 9));
    ASSERT_TRUE(loop.runUntil([&] { return !delivered.empty(); }, 5s));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].trid, "TRN05001");
    EXPECT_EQ(delivered[0].svcType, 4);
    EXPECT_EQ(delivered[0].clientUse, 0);
    EXPECT_EQ(delivered[0].state, 0);
    EXPECT_EQ(delivered[0].text, "2|추세|BREAK");
    EXPECT_EQ(trMgr->RQInUse.Count(), 0);
}

TEST_F(TRMgrTest, UnansweredRequestIsReportedAndFreedAtTheAgeLimit)
{
    ASSERT_TRUE(trMgr->RqPacket("TRN03001", {"1", "005930", "5", "1", "1", "800"}, 0));
    for (int i = 0; i < 19; ++i)
        comMgr->RqTimer();
    EXPECT_TRUE(delivered.empty());
    comMgr->RqTimer();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].state, -1);
    EXPECT_EQ(trMgr->RQInUse.Count(), 0);
    EXPECT_EQ(comMgr->PendingList().Count(), 0);
}

TEST_F(TRMgrTest, SubscriptionsAreNotDoubledAndFailuresDoNotBlockRetries)
{
    EXPECT_FALSE(trMgr->SbPacket("TRN02001", {}));
    EXPECT_FALSE(trMgr->SbPacket("TRN04004", {"005930"})); // no definition

    refuseSubscriptions = 1;
    EXPECT_FALSE(trMgr->SbPacket("TRN02001", {"005930"}));
    EXPECT_EQ(trMgr->SBInUse.Count(), 0);
    EXPECT_TRUE(trMgr->SbPacket("TRN02001", {"005930"}));
    EXPECT_FALSE(trMgr->SbPacket("TRN02001", {"005930"}));
    // Only the stored subject is trimmed: this one counts as another.
    EXPECT_TRUE(trMgr->SbPacket("TRN02001", {"005930 "}));
    EXPECT_EQ(blocks(comproc::CD_SUBSCRIBE).size(), 3u);
    ASSERT_EQ(trMgr->SBInUse.Count(), 2);
    EXPECT_EQ(trMgr->SBInUse.Items(0).Subject(), "005930" + std::string(26, ' '));
    // The subscription carries the NoData byte and the subject in its header.
    const Bytes sb = blocks(comproc::CD_SUBSCRIBE)[1];
    EXPECT_EQ(std::string(sb.begin(), sb.begin() + 22), "00001301TRN02001005930");
    EXPECT_EQ(data(sb), " ");
}

TEST_F(TRMgrTest, PushReachesOnRecvData)
{
    ASSERT_TRUE(trMgr->SbPacket("TRN02001", {"005930"}));
    const int key = nextSerial;
    read = [](TTRItem& item) {
        return item.OutFieldByName("종목코드").Value() + "|" + item.OutFieldByName("현재가").Value() + "|" +
               std::to_string(item.OutFieldByName("거래대금").AsInt64());
    };
    Bytes push(88, ' ');
    const std::string code = "005930";
    push.insert(push.end(), code.begin(), code.end());
    push.resize(88 + 114, 0);
    const Bytes price = le32(71500);
    std::copy(price.begin(), price.end(), push.begin() + 88 + 14); // 현재가 after 종목코드, 시간, SEQ
    push[88 + 58 + 4] = 1;                                          // 거래대금 = 2^32 (8 bytes at 58)
    sendBlock(comMgr->Handle(), key, comproc::CD_PUSH, push);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].svcType, 5);
    EXPECT_EQ(delivered[0].text, "005930|71500|4294967296");
    EXPECT_EQ(trMgr->SBInUse.Count(), 1);
}

TEST_F(TRMgrTest, CancellingBySubjectOrAll)
{
    for (const char* code : {"005930", "000660"})
        ASSERT_TRUE(trMgr->SbPacket("TRN02001", {code}));
    ASSERT_TRUE(trMgr->SbPacket("TRN04002", {"001"}));
    ASSERT_TRUE(trMgr->SbPacket("TRN04002", {"201"}));

    EXPECT_FALSE(trMgr->SbcPacket("TRN02001", "111111"));
    EXPECT_TRUE(trMgr->SbcPacket("TRN02001", "000660"));
    EXPECT_TRUE(trMgr->SbcPacket("TRN04002", "")); // every subscription of the id
    ASSERT_EQ(trMgr->SBInUse.Count(), 1);
    EXPECT_EQ(trMgr->SBInUse.Items(0).Subject().substr(0, 6), "005930");
    EXPECT_EQ(blocks(comproc::CD_UNSUBSCRIBE).size(), 3u);
    EXPECT_EQ(comMgr->SubscriptionList().Count(), 1);

    trMgr->SbcAll();
    EXPECT_EQ(trMgr->SBInUse.Count(), 0);
    EXPECT_EQ(comMgr->SubscriptionList().Count(), 0);
    const auto cancels = blocks(comproc::CD_UNSUBSCRIBE);
    ASSERT_EQ(cancels.size(), 4u);
    EXPECT_EQ(std::string(cancels[3].begin() + 16, cancels[3].begin() + 22), "005930");
}

TEST_F(TRMgrTest, FirstDefinitionOfAnIdIsUsedAndOversizedRequestsAreRefused)
{
    const std::string file = kivtest::runtimeDir() + "/defs.xml";
    std::ofstream(file) << R"(<root>
      <RQList><TRItem TRID="BIG" Server="301"><InFieldList>
        <Field FieldName="A" DataType="dtChar" DataKind="dkStr" Length="10001"/>
        <Field FieldName="B" DataType="dtChar" DataKind="dkStr" Length="10001"/>
        <Field FieldName="C" DataType="dtChar" DataKind="dkStr" Length="10001"/>
        <Field FieldName="D" DataType="dtChar" DataKind="dkStr" Length="10001"/>
        <Field FieldName="E" DataType="dtChar" DataKind="dkStr" Length="10001"/>
        <Field FieldName="F" DataType="dtChar" DataKind="dkStr" Length="10001"/>
        <Field FieldName="G" DataType="dtChar" DataKind="dkStr" Length="10001"/>
      </InFieldList></TRItem></RQList>
      <SBList>
        <TRItem TRID="DUP" Server="301"><InFieldList><Field FieldName="A" DataType="dtChar" DataKind="dkStr" Length="1"/></InFieldList></TRItem>
        <TRItem TRID="DUP" Server="301"><InFieldList><Field FieldName="A" DataType="dtChar" DataKind="dkStr" Length="3"/></InFieldList></TRItem>
      </SBList></root>)";
    std::string error;
    ASSERT_TRUE(trMgr->LoadDefinitions(file, error)) << error;
    EXPECT_EQ(trMgr->RQList.Count(), 1);

    EXPECT_FALSE(trMgr->RqPacket("BIG", {"x"}, 0));
    EXPECT_TRUE(viewer.waitForLine("[[ERROR]] MakeSendData !!"));
    EXPECT_EQ(trMgr->RQInUse.Count(), 0);
    EXPECT_TRUE(blocks(comproc::CD_REQUEST).empty());

    ASSERT_TRUE(trMgr->SbPacket("DUP", {"S", "Z"}));
    EXPECT_EQ(data(blocks(comproc::CD_SUBSCRIBE).at(0)), "Z");

    EXPECT_FALSE(trMgr->LoadDefinitions(kivtest::runtimeDir() + "/missing.xml", error));
    EXPECT_EQ(trMgr->RQList.Count(), 1); // unchanged
}

TEST_F(TRMgrTest, LinkToTheCommunicationClientClearsWhenItGoes)
{
    ASSERT_TRUE(trMgr->SbPacket("TRN02001", {"005930"}));
    delete comMgr;
    EXPECT_EQ(trMgr->ZUComMgr(), nullptr);
    EXPECT_FALSE(trMgr->RqPacket("TRN05001", {"1"}, 0));
    EXPECT_EQ(trMgr->RQInUse.Count(), 0);
    EXPECT_TRUE(trMgr->SbcPacket("TRN02001", ""));
}

TEST_F(TRMgrTest, DeactivatingCancelsEverySubscription)
{
    trMgr->AutoActive = true;
    comMgr->AutoActive = false;
    module.DoCreate();
    ASSERT_TRUE(trMgr->SbPacket("TRN02001", {"005930"}));
    ASSERT_TRUE(trMgr->SbPacket("TRN02002", {"001"}));
    module.DoDestroy();
    EXPECT_EQ(blocks(comproc::CD_UNSUBSCRIBE).size(), 2u);
    EXPECT_EQ(trMgr->SBInUse.Count(), 0);
}

TEST_F(TRMgrTest, TRPathIsKeptInTheRegistry)
{
    auto key = platform::reg::Key::openCurrentUser(TKivComponent::RegistryKey, false);
    ASSERT_TRUE(key); // made by the constructor
    EXPECT_EQ(key->readString("PathTRMgr"), platform::fs::exeDir().string());
    EXPECT_EQ(trMgr->TRPath(), platform::fs::exeDir().string());

    trMgr->SetTRPath("/data/tr");
    EXPECT_EQ(key->readString("PathTRMgr"), "/data/tr");
    QObject owner;
    TKivZUTRMgr other(&owner);
    EXPECT_EQ(other.TRPath(), "/data/tr");
}
