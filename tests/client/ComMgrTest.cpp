// The client of the communication process against a fake process window:
// blocks it sends, replies, pushes and status notices it takes apart, early
// replies and time-outs, and finding or starting the process.
#include <gtest/gtest.h>

#include <QObject>

#include <filesystem>
#include <future>
#include <signal.h>
#include <sys/wait.h>

#include "FakeWindows.h"
#include "UKivZUComMgr.h"

using namespace clienttest;
using namespace std::chrono_literals;
namespace text = platform::text;

namespace {

// Records the items the communication client is done with.
struct ItemOwner : TTRItemOwner {
    bool UseTrim() const override { return false; }
    // Only records the pointer and never deletes it, so each item stays owned by the test's
    // unique_ptr and a test can compare the released pointers with item.get().
    void ReleaseItem(TTRItem* item) override { released.push_back(item); }
    std::vector<TTRItem*> released;
};

// One call of OnRecvRpData or OnRecvPbData with its arguments in handler order; the defaulted
// comparison lets a test compare whole vectors of events.
struct RpEvent {
    int server, serial, recvLen, use1, use2;
    std::string trid;
    bool operator==(const RpEvent&) const = default;
};

class ComMgrTest : public ::testing::Test {
protected:
    ComMgrTest()
    {
        // Requests and subscriptions are answered with a serial 100 higher each time, so the first
        // one gets 200; an unsubscription gets 1, and any other message gets 0, the answer that
        // makes a send fail in the failure test.
        com.setOnMessage([this](const Received& r) -> std::intptr_t {
            if (r.msg != platform::WM_COPYDATA)
                return 0;
            if (r.dwData == comproc::CD_REQUEST || r.dwData == comproc::CD_SUBSCRIBE)
                return nextSerial += 100;
            return r.dwData == comproc::CD_UNSUBSCRIBE ? 1 : 0;
        });
        // Initialize looks for the process window by this name, which is the title of the fake
        // window com.
        mgr->ComName = "TESTCOM";
        mgr->OnRecvRpData = [this](int server, int serial, int len, int u1, int u2, const std::string& trid) {
            rpEvents.push_back({server, serial, len, u1, u2, trid});
        };
        mgr->OnRecvPbData = [this](int server, int serial, int len, int u1, int u2, const std::string& trid) {
            pbEvents.push_back({server, serial, len, u1, u2, trid});
        };
        mgr->OnRecvStatus = [this](int server, int status, const std::string& msg) {
            // Joined as "server/status/message" so a test checks a whole sequence with one
            // comparison, e.g. "101/1/" for a notice with no text.
            statusEvents.push_back(std::to_string(server) + "/" + std::to_string(status) + "/" + msg);
        };
    }

    // A request item of server 301 with one 4-byte integer field each way.
    std::unique_ptr<TTRItem> makeItem(const std::string& subject = "005930")
    {
        // Owned by itemOwner, so the client's release of the item ends up in itemOwner.released.
        auto item = std::make_unique<TTRItem>(&itemOwner);
        item->Server = 301;
        item->TRID = "TRN03001";
        item->ClientUse = 7;
        item->SetSubject(subject);
        // The two characters "AB" of this input field follow the 88-byte header in every request
        // or subscription block the client sends.
        TTRField& in = item->InFieldList.Add();
        in.FieldName = "IN";
        in.DataType = dtChar;
        in.Length = 2;
        in.SetValue("AB");
        // The 4-byte integer a reply or push carries after its header lands here, and the recorded
        // event ends with its value.
        TTRField& out = item->OutFieldList.Add();
        out.FieldName = "PRICE";
        out.DataType = dtInt;
        out.DataKind = dkInt;
        out.Length = 4;
        item->MakeSendData();
        // Records "trid/service/use/state/message/PRICE"; a reply shows service 4 and a push
        // service 5, e.g. "TRN03001/4/0/0//99".
        item->SetRecvData = [this](void*, TTRItem* it, const std::string& trid, int svc, int use, int state,
                                   const std::string& msg) {
            itemEvents.push_back(trid + "/" + std::to_string(svc) + "/" + std::to_string(use) + "/" +
                                 std::to_string(state) + "/" + msg + "/" + it->OutFieldByName("PRICE").Value());
        };
        return item;
    }

    // Hands a block to the client's window as the process would.
    void deliver(std::uintptr_t code, std::intptr_t wParam, const Bytes& block)
    {
        // The code goes as the block's dwData and wParam carries the serial of a reply, the key of
        // a push or the server of a status notice.
        sendBlock(mgr->Handle(), wParam, code, block);
    }

    void tick(int n)
    {
        // Each RqTimer call ages delayed replies and pending requests by one tick; 19 ticks leave
        // them and the 20th ends them.
        for (int i = 0; i < n; ++i)
            mgr->RqTimer();
    }

    // Declared first, so it is destroyed last, after the client and the fake windows it serves.
    platform::MessageLoop loop; // serves the client's window on this thread
    FakeLogViewer viewer;
    FakeWindow com{"TESTCOM"};
    // Atomic because the fake window's handler writes it while the test body reads it.
    std::atomic<int> nextSerial{100};
    ItemOwner itemOwner;
    QObject owner;
    // Owned by owner through Qt parenting; since owner is declared after com and viewer, the
    // client goes before the fake windows it talks to.
    TKivZUComMgr* mgr = new TKivZUComMgr(&owner);
    std::vector<RpEvent> rpEvents, pbEvents;
    std::vector<std::string> statusEvents, itemEvents;
};

std::string bytesText(const Bytes& b) { return std::string(b.begin(), b.end()); }

Bytes le32(std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    // Little-endian, lowest byte first: 1234 gives 0xD2, 0x04, 0, 0.
    return {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
}

} // namespace

TEST_F(ComMgrTest, ControlMessagesNeedTheProcessWindow)
{
    // Before Initialize the process window is unknown, so no control message is sent, login
    // returns 0 and com receives nothing.
    EXPECT_FALSE(mgr->ServerStart());
    EXPECT_FALSE(mgr->Start());
    EXPECT_EQ(mgr->Login("21", "user", "pw", "key"), 0);
    EXPECT_EQ(com.count(), 0u);

    mgr->Initialize();
    ASSERT_EQ(mgr->ComWindow(), com.handle());
    EXPECT_TRUE(mgr->ServerStart());
    EXPECT_TRUE(mgr->Start());
    EXPECT_TRUE(mgr->ServerClose());
    EXPECT_TRUE(mgr->Close());
    const auto got = com.received();
    ASSERT_EQ(got.size(), 4u);
    // ServerStart sends 1, Start 3, ServerClose 2 and Close 4, each with the client's window as
    // wParam.
    const std::intptr_t lParams[] = {1, 3, 2, 4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i].msg, comproc::WM_COMM_CONTROL);
        EXPECT_EQ(got[i].wParam, mgr->Handle());
        EXPECT_EQ(got[i].lParam, lParams[i]);
    }

    // The launcher's build forgets the window when it shuts the process down.
    mgr->LauncherBuild = true;
    // Six messages in all: the earlier four plus this ServerStart and ServerClose; Start sends
    // nothing once ComWindow is 0.
    mgr->ServerStart();
    mgr->ServerClose();
    EXPECT_EQ(mgr->ComWindow(), 0);
    EXPECT_FALSE(mgr->Start());
    EXPECT_EQ(com.count(), 6u);
}

TEST_F(ComMgrTest, BuildsHeadersLoginAndLogoutBlocks)
{
    mgr->Initialize();
    const auto blank = makeItem("   ");
    const auto named = makeItem("005930");
    ASSERT_TRUE(mgr->SendRq(blank.get()));
    ASSERT_TRUE(mgr->SendRq(named.get()));
    ASSERT_TRUE(mgr->SendSb(named.get()));
    ASSERT_TRUE(mgr->SendSbc(named.get()));
    EXPECT_EQ(mgr->Login("21", "사용자", "pw", std::string(40, 'k')), 0);
    EXPECT_EQ(mgr->Logout(201), 1);

    // Builds the expected block: 88 spaces, the fixed 16-character prefix, the subject at 16, the
    // service at 54 ('1' request, '2' subscribe, '3' unsubscribe), a flag at 55 ('N' for a blank
    // subject, 'Y' for a named one, a space for subscriptions) and then the input field "AB".
    const auto header = [](const std::string& subject, char svc, char flag, bool clientUse) {
        std::string h(88, ' ');
        h.replace(0, 16, "00002301TRN03001");
        h.replace(16, subject.size(), subject);
        h[54] = svc;
        h[55] = flag;
        // Only subscription blocks carry ClientUse, 7 as a little-endian integer at offset 72.
        if (clientUse)
            h.replace(72, 4, std::string("\x07\0\0\0", 4));
        return h + "AB";
    };
    const auto got = com.received();
    ASSERT_EQ(got.size(), 6u);
    const std::uintptr_t codes[] = {comproc::CD_REQUEST, comproc::CD_REQUEST, comproc::CD_SUBSCRIBE,
                                    comproc::CD_UNSUBSCRIBE, comproc::CD_LOGIN, comproc::CD_LOGOUT};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(got[i].dwData, codes[i]);
        EXPECT_EQ(got[i].wParam, mgr->Handle());
    }
    // The blank subject "   " is written as all spaces and flagged 'N'.
    EXPECT_EQ(bytesText(got[0].bytes), header("", '1', 'N', false));
    EXPECT_EQ(bytesText(got[1].bytes), header("005930", '1', 'Y', false));
    EXPECT_EQ(bytesText(got[2].bytes), header("005930", '2', ' ', true));
    EXPECT_EQ(bytesText(got[3].bytes), header("005930", '3', ' ', true));
    // The login block is the 2-character code padded to 4, the user in code page 949 padded to 32,
    // the password padded to 20 ("pw" plus 18 spaces), and the 40-character key cut to 32.
    const std::string user = text::utf8ToCp949("사용자");
    EXPECT_EQ(bytesText(got[4].bytes), "21  " + user + std::string(32 - user.size(), ' ') + "pw" +
                                           std::string(18, ' ') + std::string(32, 'k'));
    // The logout block is just the number 201 as a 4-byte little-endian integer.
    EXPECT_EQ(got[5].bytes, le32(201));
}

TEST_F(ComMgrTest, ReplyIsUnpackedIntoItsItemWhichIsThenReleased)
{
    mgr->Initialize();
    // The process answers the serial at once and sends the reply after.
    com.setOnMessage([this](const Received& r) -> std::intptr_t {
        if (r.dwData != comproc::CD_REQUEST)
            return 0;
        // Answering the send first lets SendRq return serial 500 and register its pending entry
        // before the reply block arrives.
        platform::replyMessage(500);
        sendBlock(r.wParam, 500, comproc::CD_REPLY,
                  replyBlock("005930", "0", text::utf8ToCp949("정상 처리"), le32(1234)));
        return 0;
    });
    const auto item = makeItem();
    ASSERT_TRUE(mgr->SendRq(item.get()));
    // The loop is pumped until the reply reaches the raw handler, for at most five seconds.
    ASSERT_TRUE(loop.runUntil([&] { return !rpEvents.empty(); }, 5s));

    EXPECT_EQ(itemEvents, std::vector<std::string>{"TRN03001/4/0/0/정상 처리/1234"});
    // The subject from the reply is stored padded to 32 characters.
    EXPECT_EQ(item->Subject(), "005930" + std::string(26, ' '));
    EXPECT_EQ(itemOwner.released, std::vector<TTRItem*>{item.get()});
    EXPECT_EQ(mgr->PendingList().Count(), 0);
    // recvLen is the 4 data bytes after the header, and both use values are the item's ClientUse
    // 7.
    EXPECT_EQ(rpEvents, (std::vector<RpEvent>{{301, 500, 4, 7, 7, "TRN03001"}}));
}

TEST_F(ComMgrTest, ResultCodesAndBlockSizes)
{
    mgr->Initialize();
    struct Case {
        std::string code;
        std::size_t dataSize;
        int itemState;
        std::string itemMessage;
        int rawState;
        std::string rawMessage;
        bool rawData;
    };
    const std::string tooLarge = "데이터 크기가 너무 커서 에러가 발생했습니다.";
    // Leading spaces of the result code are skipped ("  12" gives 12), a non-number gives -1, and
    // the message "  ok  " is trimmed; the two largest sizes sit one byte apart, and the larger
    // turns the item's state to -1 and the raw entry's to 9999 with the too-large message and no
    // data.
    const Case cases[] = {
        {"0", 4, 0, "ok", 0, "ok", true},
        {"  12", 4, 12, "ok", 12, "ok", true},
        {"-5", 0, -5, "ok", -5, "ok", false},
        {"ab", 4, -1, "ok", -1, "ok", true},
        {"0", 65540 - 172, 0, "ok", 0, "ok", true},
        {"0", 65541 - 172, -1, tooLarge, 9999, tooLarge, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + "/" + std::to_string(c.dataSize));
        const Bytes block = replyBlock("SUBJ", c.code, "  ok  ", Bytes(c.dataSize, 1));

        itemEvents.clear();
        const auto item = makeItem();
        ASSERT_TRUE(mgr->SendRq(item.get()));
        // nextSerial is the serial the fake process just returned for this item's request.
        deliver(comproc::CD_REPLY, nextSerial, block);
        ASSERT_EQ(itemEvents.size(), 1u);
        EXPECT_EQ(item->RecvState, c.itemState);
        EXPECT_EQ(item->RecvMsg, c.itemMessage);

        // The raw form's third and fourth arguments come back as the event's two use values, 1 and
        // 2.
        ASSERT_TRUE(mgr->SendRq(301, 0, 1, 2, "RAW", "", nullptr));
        const int serial = nextSerial;
        deliver(comproc::CD_REPLY, serial, block);
        EXPECT_EQ(rpEvents.back(), (RpEvent{301, serial, static_cast<int>(c.dataSize), 1, 2, "RAW"}));
        Bytes data;
        std::string subject, message;
        int state = 0;
        // GetRP returns false when the entry has no data, yet still fills in state and message, as
        // the "-5" case shows.
        EXPECT_EQ(mgr->GetRP(serial, data, subject, state, message), c.rawData);
        EXPECT_EQ(state, c.rawState);
        EXPECT_EQ(message, c.rawMessage);
        EXPECT_EQ(subject, c.rawState == 9999 ? "" : "SUBJ");
        EXPECT_EQ(data.size(), c.rawData ? c.dataSize : 0u);
        EXPECT_FALSE(mgr->GetRP(serial, data, subject, state, message)); // the entry is gone
    }
    EXPECT_EQ(mgr->PendingList().Count(), 0);
}

TEST_F(ComMgrTest, ReplyBeforeItsSerialIsKnownIsDeliveredAtTheNextTick)
{
    mgr->Initialize();
    // The reply overtakes the answer to the request.
    com.setOnMessage([](const Received& r) -> std::intptr_t {
        if (r.dwData != comproc::CD_REQUEST)
            return 0;
        // The reply is sent before the serial is returned, so the client cannot match it yet; it
        // goes to the delay buffer and the timer starts.
        sendBlock(r.wParam, 700, comproc::CD_REPLY, replyBlock("", "0", "", le32(99)));
        return 700;
    });
    const auto item = makeItem();
    ASSERT_TRUE(mgr->SendRq(item.get()));
    EXPECT_TRUE(itemEvents.empty());
    EXPECT_EQ(mgr->DelayBuffer().Count(), 1);
    EXPECT_TRUE(mgr->TimerEnabled());
    EXPECT_TRUE(viewer.waitForLine("<<<<NOT FOUND RQ>>>>700/1"));

    // One tick matches the buffered reply with the pending request, delivers it and empties both
    // lists, which stops the timer.
    mgr->RqTimer();
    EXPECT_EQ(itemEvents, std::vector<std::string>{"TRN03001/4/0/0//99"});
    EXPECT_TRUE(viewer.waitForLine("Delay Buffer >>700"));
    EXPECT_EQ(itemOwner.released.size(), 1u);
    EXPECT_EQ(mgr->PendingList().Count(), 0); // no entry is left with a freed item
    EXPECT_EQ(mgr->DelayBuffer().Count(), 0);
    EXPECT_FALSE(mgr->TimerEnabled());

    // A reply nobody asked for is dropped after MaxDelayTime ticks.
    deliver(comproc::CD_REPLY, 999, replyBlock("", "0", ""));
    // An unmatched reply survives 19 ticks and is dropped on the 20th.
    tick(19);
    EXPECT_EQ(mgr->DelayBuffer().Count(), 1);
    EXPECT_FALSE(viewer.has("DEL Delay Buffer >>999"));
    tick(1);
    EXPECT_EQ(mgr->DelayBuffer().Count(), 0);
    EXPECT_TRUE(viewer.waitForLine("DEL Delay Buffer >>999"));
    EXPECT_FALSE(mgr->TimerEnabled());
}

TEST_F(ComMgrTest, UnansweredRequestsAreReportedOnceAtTheAgeLimit)
{
    mgr->Initialize();
    const std::string timedOut = "제한시간 내에 응답을 받지 못했습니다.";
    const auto item = makeItem();
    ASSERT_TRUE(mgr->SendRq(item.get()));
    EXPECT_TRUE(mgr->TimerEnabled());
    int rawState = 0;
    std::string rawMessage;
    // The raw request's failure is read back through GetRP from inside the event, the only point
    // where its state and message are available.
    mgr->OnRecvRpData = [&](int, int serial, int, int, int, const std::string&) {
        Bytes data;
        std::string subject;
        mgr->GetRP(serial, data, subject, rawState, rawMessage);
    };
    ASSERT_TRUE(mgr->SendRq(301, 0, 0, 0, "RAW", "", nullptr));

    // Both requests stay pending through 19 ticks; the 20th fails each one once with state -1 and
    // the time-out message, releases the item and stops the timer, so later ticks report nothing.
    tick(19);
    EXPECT_TRUE(itemEvents.empty());
    EXPECT_EQ(rawState, 0);
    EXPECT_EQ(mgr->PendingList().Count(), 2);
    tick(1);
    EXPECT_EQ(itemEvents, std::vector<std::string>{"TRN03001/4/0/-1/" + timedOut + "/"});
    EXPECT_EQ(itemOwner.released, std::vector<TTRItem*>{item.get()});
    EXPECT_EQ(rawState, -1);
    EXPECT_EQ(rawMessage, timedOut);
    EXPECT_EQ(mgr->PendingList().Count(), 0);
    EXPECT_TRUE(viewer.waitForLine("[[RQ Delay Del]]TRN03001"));
    EXPECT_FALSE(mgr->TimerEnabled());
    tick(5);
    EXPECT_EQ(itemEvents.size(), 1u);
}

TEST_F(ComMgrTest, PushesReachTheirSubscriptionByKey)
{
    mgr->Initialize();
    const auto item = makeItem();
    ASSERT_TRUE(mgr->SendSb(item.get()));
    const int key = nextSerial;

    // A push is an 88-byte header followed by the 4-byte price; unlike a reply, its event's length
    // is the whole block, 92.
    Bytes push(88, ' ');
    const Bytes price = le32(321);
    push.insert(push.end(), price.begin(), price.end());
    deliver(comproc::CD_PUSH, key, push);
    EXPECT_EQ(itemEvents, std::vector<std::string>{"TRN03001/5/0/0//321"});
    EXPECT_EQ(pbEvents, (std::vector<RpEvent>{{301, key, 92, 7, 7, "TRN03001"}}));
    EXPECT_TRUE(itemOwner.released.empty()); // the subscription keeps its item

    // A push under an unknown key is dropped; without LauncherBuild it leaves no trace.
    deliver(comproc::CD_PUSH, 999, push);
    EXPECT_EQ(pbEvents.size(), 1u);
    mgr->LauncherBuild = true;
    deliver(comproc::CD_PUSH, 999, push);
    // Once the launcher's build's line is in, the one before it is too: only
    // the launcher's build traces a push nobody subscribed to.
    ASSERT_TRUE(viewer.waitForLine("RECV PB NOT FOUND >>999/92"));
    EXPECT_EQ(viewer.lines(), std::vector<std::string>{"RECV PB NOT FOUND >>999/92"});

    // Cancelling removes the subscription, so pushes under its key are ignored and a second cancel
    // fails.
    ASSERT_TRUE(mgr->SendSbc(item.get()));
    EXPECT_EQ(mgr->SubscriptionList().Count(), 0);
    deliver(comproc::CD_PUSH, key, push);
    EXPECT_EQ(pbEvents.size(), 1u);
    EXPECT_FALSE(mgr->SendSbc(item.get())); // nothing left to cancel
}

// The process dropped this window while it did not read: told so, the
// client registers for status again and sends every subscription it holds
// again, keeping the key the process answers; nothing reaches the program's
// status event, and pushes under the new key reach the item.
TEST_F(ComMgrTest, RejoinRegistersAndSubscribesAgainWhatItHolds)
{
    mgr->Initialize();
    ASSERT_TRUE(mgr->Start());
    const auto first = makeItem("005930");
    const auto second = makeItem("000660");
    ASSERT_TRUE(mgr->SendSb(first.get()));
    ASSERT_TRUE(mgr->SendSb(second.get()));
    // Clears what Start and the subscriptions sent, so only the rejoin's messages are counted.
    com.clear();

    // sendMessage returns after the client has handled the notice, so all its sends are already in
    // com.
    platform::sendMessage(mgr->Handle(), comproc::WM_COMM_REJOIN, 0, 0);
    const auto got = com.received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].msg, comproc::WM_COMM_CONTROL);
    // lParam 3 is the same control message Start sends.
    EXPECT_EQ(got[0].lParam, 3);
    for (std::size_t i : {1, 2}) {
        EXPECT_EQ(got[i].dwData, comproc::CD_SUBSCRIBE);
        EXPECT_EQ(got[i].bytes[comproc::hdr::SvcType], comproc::SVC_SUBSCRIBE);
    }
    EXPECT_EQ(bytesText(Bytes(got[1].bytes.begin() + comproc::hdr::Subject, got[1].bytes.begin() + comproc::hdr::Subject + 6)),
              "005930");
    EXPECT_EQ(bytesText(Bytes(got[2].bytes.begin() + comproc::hdr::Subject, got[2].bytes.begin() + comproc::hdr::Subject + 6)),
              "000660");
    EXPECT_TRUE(statusEvents.empty());
    ASSERT_EQ(mgr->SubscriptionList().Count(), 2);

    const int key = nextSerial;   // the answer to the last subscription
    Bytes push(88, ' ');
    const Bytes price = le32(654);
    push.insert(push.end(), price.begin(), price.end());
    deliver(comproc::CD_PUSH, key, push);
    // Only the second item's new key is used, so exactly one item receives the push.
    EXPECT_EQ(itemEvents, std::vector<std::string>{"TRN03001/5/0/0//654"});
}

TEST_F(ComMgrTest, FailedSubscriptionOrRequestLeavesNoEntry)
{
    mgr->Initialize();
    // A zero answer from the process makes each send fail.
    com.setOnMessage([](const Received&) -> std::intptr_t { return 0; });
    const auto item = makeItem();
    EXPECT_FALSE(mgr->SendSb(item.get()));
    EXPECT_FALSE(mgr->SendRq(item.get()));
    EXPECT_FALSE(mgr->SendRq(301, 0, 0, 0, "RAW", "", nullptr));
    EXPECT_EQ(mgr->SubscriptionList().Count(), 0);
    EXPECT_EQ(mgr->PendingList().Count(), 0);
}

// A process that does not answer in time: the send fails as when the
// process is not found (no entry is left), and the client goes on working
// once the process answers again.
TEST_F(ComMgrTest, SendToAProcessThatDoesNotAnswerFailsAtItsTimeOut)
{
    mgr->Initialize();
    // The hung handler waits far longer than these 200 ms.
    mgr->SendTimeout = 200ms;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> hung{true};
    com.setOnMessage([&](const Received& r) -> std::intptr_t {
        // Hung far past the time-out, then answering as usual.
        if (hung)
            released.wait_for(20s);
        return r.dwData == comproc::CD_REQUEST ? nextSerial += 100 : 0;
    });
    EXPECT_FALSE(mgr->SendRq(301, 0, 0, 0, "RAW", "", nullptr));
    EXPECT_EQ(mgr->PendingList().Count(), 0);
    // Cleared before the release, so the next message is answered at once.
    hung = false;
    release.set_value();
    EXPECT_TRUE(mgr->SendRq(301, 0, 0, 0, "RAW", "", nullptr));
    EXPECT_EQ(mgr->PendingList().Count(), 1);
    // The fixture's later messages find none of this test's locals.
    com.setOnMessage([](const Received&) -> std::intptr_t { return 0; });
}

TEST_F(ComMgrTest, StatusNoticesAndShortBlocks)
{
    // A 92-byte status block: the status 4 as a little-endian integer at offset 4 and the text at
    // offset 12; the server comes from wParam, and the text is converted from code page 949 and
    // trimmed.
    Bytes status(92, 0);
    const Bytes four = le32(4);
    std::copy(four.begin(), four.end(), status.begin() + 4);
    const std::string lost = text::utf8ToCp949("  연결 끊김 ");
    std::copy(lost.begin(), lost.end(), status.begin() + 12);
    deliver(comproc::CD_STATUS, 301, status);
    // A status message with no block gives server 101, status 1 and an empty text.
    platform::sendMessage(mgr->Handle(), comproc::WM_COMM_STATUS, 101, 1);
    platform::sendMessage(mgr->Handle(), comproc::WM_COMM_MODULE_PUSH, 1, 1); // not handled
    EXPECT_EQ(statusEvents, (std::vector<std::string>{"301/4/연결 끊김", "101/1/"}));

    // With RecvMsgUTF the text is taken as UTF-8 and not trimmed; the status is 0 because its
    // bytes stay zero.
    mgr->RecvMsgUTF = true;
    Bytes utf(92, 0);
    const std::string text = " 접속 ";
    std::copy(text.begin(), text.end(), utf.begin() + 12);
    deliver(comproc::CD_STATUS, 5, utf);
    EXPECT_EQ(statusEvents.back(), "5/0/ 접속 ");

    // Blocks shorter than their header are dropped.
    deliver(comproc::CD_STATUS, 1, Bytes(91, 0));
    // 171 bytes is too short for a reply and 87 too short for a push.
    deliver(comproc::CD_REPLY, 200, Bytes(171, ' '));
    deliver(comproc::CD_PUSH, 200, Bytes(87, ' '));
    EXPECT_EQ(statusEvents.size(), 3u);
    EXPECT_EQ(mgr->DelayBuffer().Count(), 0);
    // One line for each short block, the push's last.
    ASSERT_TRUE(viewer.waitForLine("SHORT PUSH >>200/87"));
    EXPECT_EQ(viewer.lines().size(), 3u);
}

TEST_F(ComMgrTest, ForgetsTheEntriesOfAnOwnerThatGoesAway)
{
    mgr->Initialize();
    const auto item = makeItem();
    ASSERT_TRUE(mgr->SendRq(item.get()));
    ASSERT_TRUE(mgr->SendSb(item.get()));
    ASSERT_TRUE(mgr->SendRq(301, 0, 0, 0, "RAW", "", nullptr));
    // Entries tied to this owner's items go, and the raw request, which has no item, stays.
    mgr->DetachItems(&itemOwner);
    EXPECT_EQ(mgr->PendingList().Count(), 1);
    EXPECT_EQ(mgr->SubscriptionList().Count(), 0);
}

// A push the process sends while the client tells it to close, as it is
// destroyed, reaches neither the item nor the handler: their owners may be
// going away with it.
TEST_F(ComMgrTest, APushDuringTheClientsDestructionReachesNoOne)
{
    mgr->Initialize();
    const auto item = makeItem();
    ASSERT_TRUE(mgr->SendSb(item.get()));
    const int key = nextSerial;
    const platform::Handle client = mgr->Handle();
    Bytes push(88, ' ');
    const Bytes price = le32(321);
    push.insert(push.end(), price.begin(), price.end());
    std::atomic<bool> pushed{false};
    com.setOnMessage([&](const Received& r) -> std::intptr_t {
        // Close sends control 4 as the client is destroyed; the fake process answers with a push
        // during that call.
        if (r.msg == comproc::WM_COMM_CONTROL && r.lParam == 4) {
            sendBlock(client, key, comproc::CD_PUSH, push);
            pushed = true;
        }
        return 0;
    });
    delete mgr;
    mgr = nullptr;
    EXPECT_TRUE(pushed);
    EXPECT_TRUE(pbEvents.empty());
    EXPECT_TRUE(itemEvents.empty());
}

// Initialize starts the program named ComName in Path when its window is not
// there, and waits for the window.
TEST(ComMgrStart, StartsTheProcessWhenItsWindowIsMissing)
{
    platform::MessageLoop loop;
    // The folder carries this process's id, so concurrent test runs do not share it.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kivcomstart-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(CLIENT_FAKE_COM, dir / "FAKECOM", std::filesystem::copy_options::overwrite_existing);

    QObject owner;
    auto* mgr = new TKivZUComMgr(&owner);
    mgr->ComName = "FAKECOM"; // the program titles its window with its own name
    mgr->SetPath(dir.string());
    // No such window may exist beforehand, or the window found below would not prove a start.
    ASSERT_EQ(platform::findWindow(std::nullopt, "FAKECOM"), 0);
    mgr->Initialize();
    const platform::Handle window = mgr->ComWindow();
    ASSERT_NE(window, 0);
    const pid_t pid = platform::windowProcessId(window);
    EXPECT_GT(pid, 0);
    // A process id other than the test's own shows that the window belongs to a started program.
    EXPECT_NE(pid, getpid());

    // A second client finds the running process instead of starting another.
    auto* second = new TKivZUComMgr(&owner);
    second->ComName = "FAKECOM";
    second->SetPath(dir.string());
    second->Initialize();
    EXPECT_EQ(second->ComWindow(), window);

    // Shut down by the control message; the window goes with the process.
    EXPECT_TRUE(mgr->ServerClose());
    // Waits up to 250 × 20 ms, five seconds, for the window to go; the kill ensures no child
    // outlives the test.
    for (int i = 0; i < 250 && platform::isWindow(window); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(platform::isWindow(window));
    if (platform::isWindow(window))
        kill(pid, SIGKILL);

    // No program there: nothing is started and the window stays unknown.
    auto* absent = new TKivZUComMgr(&owner);
    absent->ComName = "NOSUCHCOM";
    absent->SetPath(dir.string());
    absent->Initialize();
    EXPECT_EQ(absent->ComWindow(), 0);

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
