// The stand-in servers speak the firm's framing: login answers with the
// server list, replies that echo the request header, pushes under the
// subscription's key.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "MarketData.h"
#include "StandIn.h"
#include "UKivTRStore.h"

using namespace comproc;
using namespace kivservers;

namespace {

// A plain blocking client with a 5-second read time-out.
class RawClient {
public:
    explicit RawClient(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The 5-second receive time-out turns a missing answer into a failed recv, so read()
        // returns an empty packet instead of blocking the test forever.
        timeval tv{5, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed connect only clears m_connected; the descriptor is still closed by the
        // destructor.
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    bool connected() const { return m_connected; }
    // A failing ASSERT here returns only from send, not from the calling test, so the test goes on
    // and its next read sees the missing data.
    void send(const Packet& p) { ASSERT_EQ(::send(m_fd, p.data(), p.size(), 0), static_cast<ssize_t>(p.size())); }
    // One framed packet; empty when the peer closed or nothing came.
    Packet read()
    {
        Packet p(hdr::RequestSize);
        if (!readAll(p.data(), 5))
            return {};
        // The first five bytes are the frame's decimal length, counting the bytes after the first
        // hdr::RequestSize; a reply with length field 84 + 4 (for "LIST") is read as
        // hdr::RequestSize + 88 bytes.
        const long long n = parseDigits(p, 0, 5);
        p.resize(hdr::RequestSize + static_cast<std::size_t>(n));
        if (!readAll(p.data() + 5, p.size() - 5))
            return {};
        return p;
    }

private:
    bool readAll(std::uint8_t* into, std::size_t n)
    {
        std::size_t done = 0;
        while (done < n) {
            const ssize_t got = ::recv(m_fd, into + done, n - done, 0);
            // recv gives 0 when the peer closed and a negative value on error or on the receive
            // time-out; both end the read as empty.
            if (got <= 0)
                return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }
    int m_fd = -1;
    bool m_connected = false;
};

// Builds a request frame with the given header fields and data; the client window 0x1234 is what
// the tests expect echoed back in replies and pushes.
Packet packet(int server, std::string_view trId, std::string_view subject, char svc, std::string_view data = {})
{
    Packet p = blankPacket(hdr::RequestSize + data.size());
    setDataLength(p, static_cast<int>(data.size()));
    setServerNo(p, server);
    setTrId(p, trId);
    setSubject(p, subject);
    setSvcType(p, svc);
    setClientWindow(p, 0x1234);
    std::copy(data.begin(), data.end(), p.begin() + hdr::RequestSize);
    return p;
}

// Copies n raw bytes from offset at; the caller keeps at + n within the packet.
std::string str(const Packet& p, std::size_t at, std::size_t n)
{
    return std::string(reinterpret_cast<const char*>(p.data() + at), n);
}

TEST(StandIn, LoginAnswerListsTheConfiguredServers)
{
    LoginServer login;
    ASSERT_TRUE(login.start());
    LoginServer::Settings s;
    // Each server becomes a 26-byte record in the answer: four-digit number, address padded to 16
    // characters, six-digit port, so 65000 reads "065000".
    s.servers = {{201, "127.0.0.1", 4001}, {301, "127.0.0.1", 65000}};
    login.configure(s);
    RawClient client(login.port());
    ASSERT_TRUE(client.connected());
    client.send(packet(101, "TRN99101", "", SVC_REQUEST, std::string(82, ' ')));
    const Packet answer = client.read();
    // 172 bytes up to the login answer, 69 fixed answer bytes, then one 26-byte record per
    // configured server: 2 servers give 293 bytes.
    ASSERT_EQ(answer.size(), 172u + 69 + 2 * 26);
    const PacketView v(answer);
    EXPECT_EQ(v.svcType(), SVC_REPLY);
    EXPECT_EQ(v.resultCode(), 0);
    EXPECT_EQ(v.clientWindow(), 0x1234);
    EXPECT_EQ(str(answer, 172, 8), s.loginCode);
    EXPECT_EQ(str(answer, 181, 32), s.loginKey);
    // The five digits at offset 63 of the answer count the server records that follow.
    EXPECT_EQ(str(answer, 172 + 63, 5), "00002");
    EXPECT_EQ(str(answer, 172 + 69, 26), "0201127.0.0.1       004001");
    EXPECT_EQ(str(answer, 172 + 95, 26), "0301127.0.0.1       065000");
}

TEST(StandIn, DataServerRepliesPushesAndDrops)
{
    DataServer server(301);
    ASSERT_TRUE(server.start());
    // Only TRN05001 gets a handler; the other request ids in the loop below are answered by the
    // server's own behaviour.
    server.setHandler("TRN05001", [](const Packet&) { return std::string("LIST"); });
    RawClient client(server.port());
    ASSERT_TRUE(client.connected());

    struct Case { const char* trId; std::string data; std::string reply; };
    // The two requests with blank data expect a reply with no text, TRN03001 expects its data
    // echoed, and TRN05001 the handler's "LIST".
    for (const Case& c : {Case{"TRN99102", std::string(89, ' '), ""}, Case{"TRN03001", "echo me", "echo me"},
                          Case{"TRN05001", "", "LIST"}, Case{"TRN99999", std::string(24, ' '), ""}}) {
        Packet rq = packet(301, c.trId, "", SVC_REQUEST, c.data);
        setRequestKey(rq, 4200);
        client.send(rq);
        const Packet r = client.read();
        ASSERT_GE(r.size(), 172u) << c.trId;
        const PacketView v(r);
        EXPECT_EQ(v.trId(), c.trId);
        EXPECT_EQ(v.requestKey(), 4200) << c.trId;
        // The data length counts 84 bytes beyond the reply text, which itself starts at byte 172.
        EXPECT_EQ(v.dataLength(), static_cast<int>(84 + c.reply.size())) << c.trId;
        EXPECT_EQ(str(r, 172, r.size() - 172), c.reply) << c.trId;
    }

    Packet sb = packet(301, "TRN02001", "005930", SVC_SUBSCRIBE);
    setRequestKey(sb, 300);
    client.send(sb);
    // Four requests plus the subscription make five log entries; waiting for them ensures the
    // subscription is registered before pushNow, which otherwise could race the server's reader.
    ASSERT_TRUE(server.log().waitFor([](const auto& log) { return log.size() == 5; }, std::chrono::seconds(5)));
    // pushNow returns how many pushes went out: the one subscription.
    EXPECT_EQ(server.pushNow(), 1);
    const Packet push = client.read();
    ASSERT_GE(push.size(), 88u);
    const PacketView pv(push);
    EXPECT_EQ(pv.svcType(), SVC_PUSH);
    EXPECT_EQ(pv.requestKey(), 300);
    EXPECT_EQ(pv.serverNo(), 301);
    EXPECT_EQ(pv.clientWindow(), 0x1234);
    // The push body starts right after the 88-byte header and begins with the subscribed subject.
    EXPECT_EQ(str(push, 88, push.size() - 88), "005930 1");

    client.send(packet(301, "TRN02001", "005930", SVC_UNSUBSCRIBE));
    // The unsubscribe is the sixth log entry; once it is logged no subscription is left to push
    // to.
    ASSERT_TRUE(server.log().waitFor([](const auto& log) { return log.size() == 6; }, std::chrono::seconds(5)));
    EXPECT_EQ(server.pushNow(), 0);

    server.dropConnections();
    // After the drop the server closes the socket, so recv returns 0 and read gives an empty
    // packet.
    EXPECT_TRUE(client.read().empty());
}

// A dropped connection's subscriptions stop counting when it is dropped,
// while its reader is still busy with a packet: a count reached after a drop
// is made of subscriptions sent again on a new connection.
TEST(StandIn, ADroppedConnectionsSubscriptionsStopCountingAtOnce)
{
    std::promise<void> entered;
    std::promise<void> release;
    std::future<void> handling = entered.get_future();
    DataServer server(301);
    ASSERT_TRUE(server.start());
    // The handler blocks the connection's reader inside the busy request until release is set;
    // shared_future, unlike future, can be copied, so the lambda stays copyable.
    server.setPacketHandler("TRN03001", [&entered, released = release.get_future().share()](const Packet&) {
        entered.set_value();
        released.wait();
        // No packet comes back for the busy request, and the test never reads one.
        return std::optional<Packet>{};
    });
    // The reader is let go before the server stops, whatever fails first.
    struct Release {
        std::promise<void>& release;
        // letGo is declared after server, so it is destroyed first: the blocked reader is released
        // before the server is torn down, even when an ASSERT returns early.
        ~Release() { release.set_value(); }
    } letGo{release};

    const Packet subscribe = packet(301, "TRN02001", "005930", SVC_SUBSCRIBE);
    RawClient first(server.port());
    ASSERT_TRUE(first.connected());
    first.send(subscribe);
    // The single log entry is the first subscription.
    ASSERT_TRUE(server.log().waitFor([](const auto& log) { return log.size() == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(server.subscriptionCount(), 1u);
    first.send(packet(301, "TRN03001", "", SVC_REQUEST, "busy"));
    // Once entered is set, the reader of the first connection is stuck in the handler, which is
    // the state the drop must cope with.
    ASSERT_EQ(handling.wait_for(std::chrono::seconds(5)), std::future_status::ready);

    server.dropConnections();
    // The count must drop to zero at once, not after the still-blocked reader returns.
    EXPECT_EQ(server.subscriptionCount(), 0u);
    EXPECT_EQ(server.pushNow(), 0);

    RawClient second(server.port());
    ASSERT_TRUE(second.connected());
    second.send(subscribe);
    // Three entries: the first subscription, the busy request and the second subscription.
    ASSERT_TRUE(server.log().waitFor([](const auto& log) { return log.size() == 3; }, std::chrono::seconds(5)));
    EXPECT_EQ(server.subscriptionCount(), 1u);
    EXPECT_EQ(server.pushNow(), 1);
    const Packet push = second.read();
    ASSERT_GE(push.size(), 88u);
    EXPECT_EQ(PacketView(push).svcType(), SVC_PUSH);
}

// A server that sees many connections come and go (clients reconnecting)
// keeps no thread of an ended connection beyond the last one to end.
TEST(StandIn, EndedConnectionsLeaveNoReaderThreads)
{
    DataServer server(301);
    ASSERT_TRUE(server.start());
    // Each client is destroyed at the end of its iteration, closing its socket; the read ensures
    // the server accepted and served that connection first.
    for (int i = 0; i < 12; ++i) {
        RawClient client(server.port());
        ASSERT_TRUE(client.connected());
        client.send(packet(301, "TRN99102", "", SVC_REQUEST, std::string(89, ' ')));
        ASSERT_FALSE(client.read().empty()) << i; // the server reads this connection
    }
    // Each client is closed; its reader sees the end and leaves.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every millisecond for up to 10 seconds until the server has seen each of the 12
    // connections end.
    while (server.connectionCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(server.connectionCount(), 0u);
    // One reader thread may still linger: the one of the last connection to end.
    EXPECT_LE(server.readerThreads(), 1u);

    // An open connection keeps its reader; the server still stops whole.
    RawClient open(server.port());
    open.send(packet(301, "TRN99102", "", SVC_REQUEST, std::string(89, ' ')));
    ASSERT_FALSE(open.read().empty());
    EXPECT_GE(server.readerThreads(), 1u);
    // At most the open connection's reader plus one lingering from the loop.
    EXPECT_LE(server.readerThreads(), 2u);
    server.stop();
    // stop leaves no reader thread, even the one of the still-open connection, and that connection
    // is closed, so the client's read comes back empty.
    EXPECT_EQ(server.readerThreads(), 0u);
    EXPECT_TRUE(open.read().empty());
}

} // namespace

// The market data installed in a data server: a subscription gets a push of
// the market every interval.
TEST(StandIn, MarketPushesGoOutEveryInterval)
{
    DataServer server(301);
    ASSERT_TRUE(server.start());
    MarketData market;
    std::string error;
    ASSERT_TRUE(market.load(std::string(KIV_BIN_DIR) + "/S9140_TR.xml", error)) << error;
    market.install(server);
    RawClient client(server.port());
    ASSERT_TRUE(client.connected());
    Packet sb = packet(301, "TRN02001", "005930", SVC_SUBSCRIBE);
    client.send(sb);
    ASSERT_TRUE(server.log().waitFor([](const auto& log) { return log.size() == 1; }, std::chrono::seconds(5)));
    // The interval is set only after the subscription is logged, so the pushes go to this
    // subscription; each read waits at most the 5-second time-out.
    server.setPushInterval(std::chrono::milliseconds(20));
    for (int i = 0; i < 5; ++i) {
        const Packet push = client.read();
        // A push must carry market data beyond its 88-byte header.
        ASSERT_GT(push.size(), 88u) << i;
        EXPECT_EQ(PacketView(push).svcType(), SVC_PUSH);
    }
}

// A bar reply never outgrows its frame, whose five length digits count at
// most 99,999 bytes: asked for 20,000 day, minute or tick bars, it carries
// the newest bars that fit, its count saying how many, and the replies
// after it on the same connection still parse.
TEST(StandIn, LongBarRepliesKeepToTheirFrame)
{
    DataServer server(301);
    ASSERT_TRUE(server.start());
    const std::string definitions = std::string(KIV_BIN_DIR) + "/S9140_TR.xml";
    MarketData market;
    std::string error;
    ASSERT_TRUE(market.load(definitions, error)) << error;
    market.install(server);
    TTRItemList rq, sb;
    ASSERT_TRUE(LoadTRDefinitions(definitions, rq, sb, error)) << error;
    const TTRItem& bars = *rq.FindTRItem("TRN03001");
    RawClient client(server.port());
    ASSERT_TRUE(client.connected());

    struct Case {
        const char* cycle; // 5 days, 4 minutes, 2 ticks
        int count;
    };
    // The last case asks for only 5 bars on the same connection after the three long replies,
    // checking that the framing still lines up.
    for (const Case& c : {Case{"5", 20000}, Case{"4", 20000}, Case{"2", 20000}, Case{"5", 5}}) {
        SCOPED_TRACE(std::string(c.cycle) + " " + std::to_string(c.count));
        const std::unique_ptr<TTRItem> request = bars.Clone();
        // The six input fields of TRN03001 are filled in order; the third is the cycle and the
        // last the bar count.
        const std::vector<std::string> values = {"1", "005930", c.cycle, "1", "0", std::to_string(c.count)};
        for (std::size_t k = 0; k < values.size(); ++k)
            request->InFieldList.Items(static_cast<int>(k)).SetValue(values[k]);
        // MakeSendData must produce a non-empty input block, which becomes the request's data.
        ASSERT_GT(request->MakeSendData(), 0);
        const std::vector<std::uint8_t>& input = request->SendBuffer();
        client.send(packet(301, "TRN03001", "", SVC_REQUEST,
                           std::string_view(reinterpret_cast<const char*>(input.data()), input.size())));

        const Packet reply = client.read();
        ASSERT_GE(reply.size(), hdr::ReplySize);
        const PacketView view(reply);
        EXPECT_EQ(view.trId(), "TRN03001");
        EXPECT_EQ(view.svcType(), SVC_REPLY);
        EXPECT_LE(view.dataLength(), hdr::MaxDataLength);
        const std::unique_ptr<TTRItem> answer = bars.Clone();
        answer->RecvBuffer().assign(reply.begin() + hdr::ReplySize, reply.end());
        // The parser must consume the whole data part, so no bytes follow the last bar record.
        ASSERT_EQ(answer->MakeRecvData(), static_cast<int>(reply.size() - hdr::ReplySize));
        const int rows = answer->OutArrayList.RecordCount();
        EXPECT_EQ(reply.size() - hdr::ReplySize, static_cast<std::size_t>(answer->OutFieldList.RecordSize() +
                                                                          rows * answer->OutArrayList.RecordSize()));
        // All three 20,000-bar requests are cut to the same 2773 rows, while 5 bars fit whole.
        EXPECT_EQ(rows, c.count == 5 ? 5 : 2773); // as many as fit
        // The last row holds the newest bar, whose date is the market's today.
        EXPECT_EQ(answer->OutArrayByName("날짜")->AsInteger(rows - 1), market.today()); // the newest
    }
}
