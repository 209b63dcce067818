// The version check against the stand-in version server and the stand-in
// master lists, through a link that hands each request to the server code
// and its reply back through the event loop: full updates across chunk
// boundaries, transfers cut short, hostile names, masters replaced only
// when complete, and a server that never answers.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <map>
#include <optional>

#include "LauncherTestEnv.h"
#include "MarketData.h"
#include "UKivTRDef.h"
#include "UKivMaster.h"
#include "UVersion.h"
#include "VersionServer.h"
#include "full_disk.h"
#include "platform/text.h"

using namespace launchertest;
using kivservers::VersionServer;
using comproc::Packet;

namespace {

class LoopbackLink : public TVersionLink {
public:
    using Server = std::function<std::optional<Packet>(const Packet&)>;
    // Keyed by server number. A request to a number with no entry gets no reply at all, the same
    // as a server that stays silent.
    std::map<int, Server> servers;
    std::vector<std::string> sent; // "server trId clientUse1 [subject]"
    // The server number of each Logout call, in call order. Tests use it to see which servers the
    // form logs out of after a check.
    std::vector<int> logouts;

    // Start never fails, so every check goes straight to its first request.
    bool Start() override { return true; }
    bool SendRq(int server, int clientUse1, const std::string& trId, const std::string& subject,
                const std::string& data) override
    {
        // The entry is logged before any server sees the request, so a request that is never
        // answered still shows in the log that run() returns and the tests compare entry by entry.
        sent.push_back(std::to_string(server) + " " + trId + " " + std::to_string(clientUse1) + " [" + subject + "]");
        // The packet is the fixed request header followed by the data bytes. Its data length field
        // is set so the server side can find the body behind the header.
        Packet request = comproc::blankPacket(comproc::hdr::RequestSize + data.size());
        comproc::setServerNo(request, server);
        comproc::setTrId(request, trId);
        comproc::setSubject(request, subject);
        comproc::setSvcType(request, comproc::SVC_REQUEST);
        comproc::putInt32(request, comproc::hdr::ClientUse, clientUse1);
        comproc::setDataLength(request, static_cast<int>(data.size()));
        std::copy(data.begin(), data.end(), request.begin() + comproc::hdr::RequestSize);
        const auto found = servers.find(server);
        std::optional<Packet> reply = found == servers.end() ? std::nullopt : found->second(request);
        // Returning true without ever raising OnRecvRpData leaves the form waiting until its
        // ReplyTimeout runs out or the user closes it.
        if (!reply)
            return true; // no answer ever comes
        // Serials start at 1 and only grow, so a request sent again gets a new key rather than
        // overwriting an earlier reply that has not been fetched.
        const int serial = ++m_serial;
        const comproc::PacketView view(*reply);
        // Only the bytes after the reply header are kept as data. The subject is trimmed, so a
        // subject of blanks is stored trimmed rather than as padding.
        m_replies[serial] = {std::vector<std::uint8_t>(reply->begin() + comproc::hdr::ReplySize, reply->end()),
                             std::string(TrimText(view.subjectText())), view.resultCode()};
        // The length is taken now, so the callback can report it without reading m_replies, which
        // GetRP may already have emptied.
        const int length = static_cast<int>(m_replies[serial].data.size());
        // A zero-delay timer delivers the reply from the event loop after SendRq has returned,
        // never from inside it. Because m_context is the timer's context, the call is dropped if
        // the link is destroyed first. trId is captured by value because the caller's string may
        // be gone by then.
        QTimer::singleShot(0, &m_context, [this, server, serial, length, clientUse1, trId] {
            // With no handler set, the reply stays stored but nothing announces it.
            if (OnRecvRpData)
                OnRecvRpData(server, serial, length, clientUse1, trId);
        });
        return true;
    }
    bool GetRP(int serial, std::vector<std::uint8_t>& data, std::string& subject, int& result) override
    {
        const auto it = m_replies.find(serial);
        // An unknown serial, or a reply with no data bytes, yields false. An empty reply is left
        // in the map.
        if (it == m_replies.end() || it->second.data.empty())
            return false;
        data = it->second.data;
        subject = it->second.subject;
        result = it->second.result;
        // The entry is erased after it is copied, so a second GetRP for the same serial fails.
        m_replies.erase(it);
        return true;
    }
    void Logout(int server) override { logouts.push_back(server); }

private:
    struct Reply {
        std::vector<std::uint8_t> data;
        std::string subject;
        int result = 0;
    };
    // Owned by the link and used only as the context of the delivery timers, so pending deliveries
    // die with the link.
    QObject m_context;
    std::map<int, Reply> m_replies;
    int m_serial = 0;
};

// Fills n bytes from a seed so that chunks cut, swapped or lost change the contents. For example,
// Bytes(3, 'a') gives 'a', 'h', 'o' (offsets 0, 7, 14). At i = 36, 252 % 251 wraps the offset back
// to 1.
std::string Bytes(std::size_t n, char seed)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(seed + static_cast<char>(i * 7 % 251));
    return s;
}

// Every file under a folder with its bytes (paths relative).
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    // recursive_directory_iterator does not descend into directory symlinks by default, so the
    // link the hostile-name test plants is listed but not followed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).string()] = readAll(entry.path());
    return files;
}

// Each test starts with a fresh temporary root, an empty install folder and a version server
// holding the four files below.
class Version : public ::testing::Test {
protected:
    void SetUp() override
    {
        install = root.path() / "install";
        std::filesystem::create_directories(install);
        // With 1000-byte chunks, ZUBLogin (2500 bytes) takes three chunks: 1000, 1000 and 500.
        // S9140 (exactly 1000 bytes) and S9140_TR.xml (999 bytes) take one each.
        server.setChunkSize(1000);
        server.addFile({1, "ZUBLogin", "", "", "", "", "1", "20261201", Bytes(2500, 'a')});
        server.addFile({2, "S9140", "", "", "", "", "1", "20261201", Bytes(1000, 'b')});
        // The third field is the folder under install the file goes into; this file lands in
        // install/data.
        server.addFile({3, "S9140_TR.xml", "data", "", "", "", "1", "20261201", Bytes(999, 'c')});
        server.addFile({4, "QZSERVER.INF", "", "", "", "", "1", "20261201", "[MAIN]\r\n"});
    }

    // One check as the launcher runs it; the link's log.
    std::vector<std::string> run(std::chrono::milliseconds timeout = 10s)
    {
        // The form takes ownership of the link. l keeps a raw pointer for reading the logs after
        // exec, which is valid while the form is alive in this scope.
        auto link = std::make_unique<LoopbackLink>();
        LoopbackLink* l = link.get();
        link->servers[201] = [this](const Packet& p) { return server.answer(p); };
        link->servers[301] = [this](const Packet& p) -> std::optional<Packet> {
            const std::string trId = comproc::PacketView(p).trIdText();
            // A test may set masters to rewrite or replace master replies. Otherwise masterReply
            // is asked for the futures form only for TRN01004.
            if (masters)
                return masters(p, trId);
            return kivservers::MarketData::masterReply(p, trId == "TRN01004");
        };
        TfrmVersion form(install, "ZUBLogin", "S9140", std::move(link));
        form.FGroupID = "21";
        form.FUserID = "trader01";
        form.ReplyTimeout = timeout;
        form.Log = [this](std::string_view text) { logged.emplace_back(text); };
        // The timer has the form as its context, so it dies with the form and cannot fire into a
        // later run.
        QTimer::singleShot(30s, &form, [&form] { form.btn_Ok->click(); }); // never hang a test
        // The user closes the form once `abandonWhen` holds.
        QTimer abandon;
        // Polled every 5 ms from the form's own loop, so the close happens as soon as the
        // condition holds, for example mid-transfer.
        if (abandonWhen) {
            QObject::connect(&abandon, &QTimer::timeout, &form, [&] {
                if (abandonWhen())
                    form.btn_Ok->click();
            });
            abandon.start(5);
        }
        // The modal loop is what runs the link's zero-delay reply timers. No reply is handled
        // before exec starts.
        form.exec();
        // Everything is read out here, while the form and the link it owns still exist.
        result = form.FResult;
        reset = form.fReset;
        error = form.FError;
        status = form.lb_Status->text().toStdString();
        logouts = l->logouts;
        return l->sent;
    }

    // A first check installs every file; the server then has a new version
    // of each of the four.
    void installThenChangeEveryFile()
    {
        // A failed ASSERT only leaves this helper. Callers wrap it in ASSERT_NO_FATAL_FAILURE so
        // that the test stops too.
        ASSERT_TRUE(run().size() > 0 && result) << error;
        for (int id = 1; id <= 4; ++id)
            server.editFile(id, [id](VersionServer::File& f) {
                f.date = "20261214";
                // The new sizes are 1201 to 1204 bytes, so every file differs from what was
                // installed. File 3 becomes Bytes(1203, 'n'), which the abandon test checks at its
                // end.
                f.bytes = Bytes(1200 + static_cast<std::size_t>(id), 'n');
            });
    }

    TempFolder root;
    std::filesystem::path install;
    VersionServer server;
    // When unset, run() answers master requests with the default replies.
    std::function<std::optional<Packet>(const Packet&, const std::string&)> masters;
    // When unset, nothing closes the form early.
    std::function<bool()> abandonWhen;
    bool result = false;
    bool reset = false;
    std::string error;
    std::string status;
    std::vector<int> logouts;
    std::vector<std::string> logged;
};

} // namespace

TEST(VersionRequests, BlocksAreByteExact)
{
    // Group padded to 4, user to 20, a count field of 4, each followed by 0x1c, then 65 blanks:
    // 4+1+20+1+4+1+65 = 96 bytes, the same size as a chunk request.
    const std::string list = BuildListRequest("21", "trader01");
    EXPECT_EQ(list, "21  \x1ctrader01            \x1c" "0   \x1c" + std::string(65, ' '));
    const std::string chunk = BuildChunkRequest("21", "trader01", 12, "S9140");
    ASSERT_EQ(chunk.size(), 96u);
    // Offset 26 is just past the group and user fields. The number is zero-padded to four places,
    // and a negative number keeps its sign in front: -5 gives "-005".
    EXPECT_EQ(chunk.substr(26, 5), "0012\x1c");
    EXPECT_EQ(chunk.substr(31, 6), "S9140 ");
    EXPECT_EQ(chunk[95], '\x1c');
    EXPECT_EQ(BuildChunkRequest("21", "u", -5, "x").substr(26, 4), "-005");

    // Nine fields a file; an incomplete group and non-numbers.
    const auto records = ParseFileList("7| a.exe |p|b|R1|s|v|d|12|x|y|");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].file_name, "a.exe");
    EXPECT_EQ(records[0].file_size, 12);
    // Fields that are not numbers read as 0, both for the id and for the size.
    EXPECT_EQ(ParseFileList("x|n||||||d|zz|")[0].file_id, 0);
    EXPECT_EQ(ParseFileList("x|n||||||d|zz|")[0].file_size, 0);

    TempFolder folder;
    // The second record carries a bar, a backslash, a percent sign and CR LF inside fields. The
    // save and load round trip must give back exactly these values.
    const std::vector<TVersionRecord> saved = {records[0], {2, "b|c", "d\\e", "", "", "", "", "2026%12\r\n", 5}};
    ASSERT_TRUE(SaveVersionFile(folder.path() / "VERSION.INF", saved));
    EXPECT_EQ(LoadVersionFile(folder.path() / "VERSION.INF"), saved);
    // A version file that does not exist loads as an empty list, not as an error.
    EXPECT_TRUE(LoadVersionFile(folder.path() / "none").empty());
}

// The list is split at "|" with the piece after the last "|" kept: a list
// need not end with "|", and one file is a list.
TEST(VersionList, EveryWholeGroupOfNineIsAFile)
{
    struct Case {
        std::string text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"1|a||||||d|10|", {"a"}},
        {"1|a||||||d|10", {"a"}},
        {"1|a||||||d|10|2|b||||||d|20", {"a", "b"}},
        {"1|a||||||d|10|2|b|", {"a"}},
        {std::string("1|a||||||d|10\0\0\0", 16), {"a"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const TVersionRecord& r : ParseFileList(c.text))
            names.push_back(r.file_name);
        EXPECT_EQ(names, c.names) << c.text;
    }
    const auto two = ParseFileList("1|a||||||d|10|2|b||||||d|20");
    ASSERT_EQ(two.size(), 2u);
    // The last field of a list without a trailing bar is still read as the size.
    EXPECT_EQ(two[1].file_size, 20);
}

TEST_F(Version, FullUpdateAcrossChunkBoundariesThenOnlyWhatChanged)
{
    const auto sent = run();
    ASSERT_TRUE(result) << error;
    // No listed file is a restart file, so no reset is asked for.
    EXPECT_FALSE(reset);
    EXPECT_EQ(readAll(install / "ZUBLogin"), Bytes(2500, 'a'));
    EXPECT_EQ(readAll(install / "S9140"), Bytes(1000, 'b'));
    EXPECT_EQ(readAll(install / "data" / "S9140_TR.xml"), Bytes(999, 'c'));
    // The continuation keys: " " first, then the Subject of the previous chunk.
    const std::vector<std::string> expected = {
        "201 TRN99801 1 [ ]",    "201 TRN99801 2 [ ]",    "201 TRN99801 2 [1000]", "201 TRN99801 2 [2000]",
        "201 TRN99801 2 [ ]",    "201 TRN99801 2 [ ]",    "201 TRN99801 2 [ ]",    "301 TRN01001 1 [ ]",
        "301 TRN01001 1 [4]",    "301 TRN01001 1 [8]",    "301 TRN01004 1 [ ]"};
    EXPECT_EQ(sent, expected);
    // Only the version server, 201, is logged out of. The master server, 301, is not.
    EXPECT_EQ(logouts, std::vector<int>{201});
    EXPECT_EQ(logged, std::vector<std::string>{"Version Complete !!"});
    // One entry is saved for each of the four listed files.
    EXPECT_EQ(LoadVersionFile(install / "VERSION.INF").size(), 4u);
    // The masters: KOSPI and KOSDAQ lines apart, the futures list with its
    // fixed first line; no temporary or part file left.
    const auto ksp = kivmaster::ReadMasterFile(install / "mst" / "ksp.mst", 6);
    const auto ksq = kivmaster::ReadMasterFile(install / "mst" / "ksq.mst", 6);
    EXPECT_EQ(ksp.size(), 7u);
    ASSERT_EQ(ksq.size(), 2u);
    EXPECT_EQ(ksq[0].Name, "에코프로비엠");
    const auto fut = kivmaster::ReadMasterFile(install / "mst" / "fut.mst", 8);
    ASSERT_EQ(fut.size(), 2u);
    EXPECT_EQ(fut[0].Code, "K2FA0200");
    EXPECT_EQ(fut[1].Code, "10100000");
    // Both checks cover every file at any depth under install.
    for (const auto& [name, bytes] : Snapshot(install))
        EXPECT_TRUE(name.find(".part") == std::string::npos && name.find(".tmp") == std::string::npos) << name;

    // Nothing changed: only the masters again.
    EXPECT_EQ(run().size(), 5u);
    // A new date, a file gone from the disk: those two only.
    server.editFile(2, [](VersionServer::File& f) {
        f.date = "20261214";
        f.bytes = "new S9140";
    });
    std::filesystem::remove(install / "data" / "S9140_TR.xml");
    // Two single-chunk downloads: S9140 for its new date, and S9140_TR.xml because it is missing
    // from disk although its date is unchanged.
    EXPECT_EQ(run(), (std::vector<std::string>{"201 TRN99801 1 [ ]", "201 TRN99801 2 [ ]", "201 TRN99801 2 [ ]",
                                               "301 TRN01001 1 [ ]", "301 TRN01001 1 [4]", "301 TRN01001 1 [8]",
                                               "301 TRN01004 1 [ ]"}));
    EXPECT_EQ(readAll(install / "S9140"), "new S9140");
    EXPECT_EQ(readAll(install / "data" / "S9140_TR.xml"), Bytes(999, 'c'));
    // A list without the login program brings QZSERVER.INF every time.
    server.editFile(1, [](VersionServer::File& f) { f.name = "Other"; });
    const auto forced = run();
    // One chunk request for the file now called Other and one for QZSERVER.INF.
    EXPECT_EQ(std::count(forced.begin(), forced.end(), "201 TRN99801 2 [ ]"), 2); // Other and QZSERVER.INF
}

TEST_F(Version, TransferCutShortLeavesTheInstalledFileAndTheNextStartFinishesIt)
{
    ASSERT_TRUE(run().size() > 0 && result) << error;
    const std::string installed = readAll(install / "ZUBLogin");
    const std::string versionInf = readAll(install / "VERSION.INF");
    // 2600 bytes is three chunks, so a cut can fall after part of the new file has arrived.
    server.editFile(1, [](VersionServer::File& f) {
        f.date = "20261214";
        f.bytes = Bytes(2600, 'z');
    });
    struct Case {
        const char* what;
        std::function<void()> fault;
        std::chrono::milliseconds timeout;
    };
    const Case cases[] = {
        {"failed reply", [&] { server.cutAt(1, 1, VersionServer::Cut::Error); }, 10s},
        {"no reply", [&] { server.cutAt(1, 2, VersionServer::Cut::Silent); }, 300ms},
        {"chunk longer than its reply", [&] { server.cutAt(1, 1, VersionServer::Cut::LongChunk); }, 10s},
        {"fewer bytes than announced",
         [&] { server.editFile(1, [](VersionServer::File& f) { f.announcedSize = 2700; }); }, 10s},
    };
    for (const Case& c : cases) {
        // Cuts and the announced size are reset before each fault, so one case does not carry into
        // the next.
        server.clearCuts();
        server.editFile(1, [](VersionServer::File& f) { f.announcedSize = -1; });
        c.fault();
        run(c.timeout);
        EXPECT_FALSE(result) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // The status label shows the same text that FError holds.
        EXPECT_EQ(status, error) << c.what;
        EXPECT_EQ(readAll(install / "ZUBLogin"), installed) << c.what;
        EXPECT_EQ(readAll(install / "VERSION.INF"), versionInf) << c.what;
        EXPECT_FALSE(std::filesystem::exists(install / "ZUBLogin.part")) << c.what;
    }
    // After the loop, error holds the text of the last case, where fewer bytes came than were
    // announced.
    EXPECT_NE(error.find("크기"), std::string::npos) << error;
    server.clearCuts();
    server.editFile(1, [](VersionServer::File& f) { f.announcedSize = -1; });
    // With no fault set, the next start finishes the update that was cut short.
    run();
    EXPECT_TRUE(result) << error;
    EXPECT_EQ(readAll(install / "ZUBLogin"), Bytes(2600, 'z'));
}

TEST_F(Version, HostileNamesAreRefusedAndNothingIsWrittenOutside)
{
    std::filesystem::create_directories(install / "inside");
    // A symlink inside install points back at the root, so a path through "inside/out" would reach
    // outside install.
    std::filesystem::create_directory_symlink(root.path(), install / "inside" / "out");
    const auto before = Snapshot(root.path());
    struct Case {
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"../evil", ""},    {"/tmp/evil", ""},   {"a/evil", ""},           {"a\\evil", ""},      {"..", ""},
        {"evil", "../x"},   {"evil", "/etc/x"},  {"evil", "a/../../x"},    {"evil", "..\\x"},    {"evil", "C:\\x"},
        {"evil", "inside/out"},
    };
    for (const Case& c : cases) {
        // Only file 3 gets the hostile name or path in each case. Files 1 and 2 stay valid.
        server.editFile(3, [&](VersionServer::File& f) {
            f.name = c.name;
            f.path = c.path;
        });
        const auto sent = run();
        EXPECT_FALSE(result) << c.name << " " << c.path;
        EXPECT_NE(error.find("잘못된 파일"), std::string::npos) << c.name << " " << c.path << ": " << error;
        // Only the list request goes out, so the whole list is checked before any chunk is asked
        // for, even for the valid files listed before file 3.
        EXPECT_EQ(sent, std::vector<std::string>{"201 TRN99801 1 [ ]"}) << c.name << " " << c.path;
        // The whole root is compared, so a write through the symlink or above install would show
        // up.
        EXPECT_EQ(Snapshot(root.path()), before) << c.name << " " << c.path;
    }
}

TEST_F(Version, MastersAreReplacedOnlyWhenComplete)
{
    ASSERT_TRUE(run().size() > 0 && result) << error;
    const std::string ksp = readAll(install / "mst" / "ksp.mst");
    const std::string fut = readAll(install / "mst" / "fut.mst");
    // A stock master whose count does not fit its reply, on the second
    // reply: the check completes and the old stock lists stay.
    masters = [](const Packet& p, const std::string& trId) -> std::optional<Packet> {
        Packet reply = kivservers::MarketData::masterReply(p, trId == "TRN01004");
        // Only the stock master reply that continues from "4" is spoiled, which is the second
        // reply.
        if (trId == "TRN01001" && TrimText(comproc::PacketView(p).subjectText()) == "4")
            reply[comproc::hdr::ReplySize + 4] = 40;
        return reply;
    };
    const auto sent = run();
    EXPECT_TRUE(result) << error;
    EXPECT_EQ(sent.back(), "301 TRN01001 1 [4]"); // no futures request after a failed stock reply
    EXPECT_EQ(readAll(install / "mst" / "ksp.mst"), ksp);
    // A failed futures reply: not done, and the old futures list stays.
    masters = [](const Packet& p, const std::string& trId) -> std::optional<Packet> {
        if (trId == "TRN01004")
            return kivservers::makeReply(p, {}, 9100, "NO MASTER");
        return kivservers::MarketData::masterReply(p, false);
    };
    // ksq.mst is removed so that its reappearance shows the stock lists were written on this run.
    std::filesystem::remove(install / "mst" / "ksq.mst");
    run();
    EXPECT_FALSE(result);
    EXPECT_EQ(readAll(install / "mst" / "fut.mst"), fut);
    EXPECT_TRUE(std::filesystem::exists(install / "mst" / "ksq.mst")); // the stock lists were complete
}

TEST_F(Version, RestartFilesGoToTempAndSkipTheMasters)
{
    // "R1" in the fifth field marks a file that needs a restart. It goes under install/Temp, and
    // the form asks for a reset.
    server.addFile({5, "KivUpdate", "", "", "R1", "", "1", "20261201", Bytes(1500, 'u')});
    const auto sent = run();
    ASSERT_TRUE(result) << error;
    EXPECT_TRUE(reset);
    EXPECT_EQ(readAll(install / "Temp" / "KivUpdate"), Bytes(1500, 'u'));
    EXPECT_FALSE(std::filesystem::exists(install / "KivUpdate"));
    // KivUpdate's 1500 bytes take chunks " " and "1000". No master request follows a restart file.
    EXPECT_EQ(sent.back(), "201 TRN99801 2 [1000]");
    EXPECT_FALSE(std::filesystem::exists(install / "mst"));
}

TEST_F(Version, AServerThatNeverAnswersIsReportedNotWaitedFor)
{
    // File 1's fault makes the server stop answering at the start of the transfer.
    server.cutAt(1, 0, VersionServer::Cut::Silent);
    const auto started = std::chrono::steady_clock::now();
    run(400ms);
    // Well under the 30-second safety click, so it is the 400 ms reply timeout that ended the
    // check.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_FALSE(result);
    EXPECT_NE(error.find("응답"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(install / "ZUBLogin"));
    EXPECT_FALSE(std::filesystem::exists(install / "ZUBLogin.part"));
}

// Whatever goes wrong, and wherever (here in the third of four changed
// files, after two came whole), the installed files and VERSION.INF stay as
// they were, no part file is left, and the form says why.
TEST_F(Version, AFailedOrAbandonedCheckLeavesEveryFileAsItWas)
{
    // Starts from a full install whose four files all have newer versions on the server.
    ASSERT_NO_FATAL_FAILURE(installThenChangeEveryFile());
    const auto before = Snapshot(install);
    using Cut = VersionServer::Cut;
    struct Case {
        const char* what;
        std::function<void()> fault;
        const char* says;
    };
    const Case cases[] = {
        {"list shorter than its head", [&] { server.setListForm(VersionServer::ListForm::Short); }, "파일 목록"},
        {"chunk shorter than its head", [&] { server.cutAt(3, 1, Cut::Short); }, "잘못된 파일 조각"},
        {"file that never ends", [&] { server.cutAt(3, 0, Cut::Endless); }, "크기"},
        {"more bytes than announced",
         [&] { server.editFile(3, [](VersionServer::File& f) { f.announcedSize = 1100; }); }, "크기"},
        {"failed reply", [&] { server.cutAt(3, 1, Cut::Error); }, "오류"},
        {"stalled server", [&] { server.cutAt(3, 1, Cut::Silent); }, "응답"},
        {"closed by the user", [&] {
             // Hold keeps a reply back. Once one is held, abandonWhen clicks OK, closing the form
             // in the middle of file 3.
             server.cutAt(3, 1, Cut::Hold);
             abandonWhen = [&] { return server.heldReplies() > 0; };
         }, "마치지 않고"},
    };
    for (const Case& c : cases) {
        server.clearCuts();
        // Restores the announced size that the size case changes.
        server.editFile(3, [](VersionServer::File& f) { f.announcedSize = -1; });
        abandonWhen = nullptr;
        c.fault();
        // 500 ms lets the stalled case end on the reply timeout.
        run(500ms);
        EXPECT_FALSE(result) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        // The whole install folder matches the earlier snapshot, so files 1 and 2, which already
        // came whole, were not installed either.
        EXPECT_EQ(Snapshot(install), before) << c.what;
    }
    server.clearCuts();
    abandonWhen = nullptr;
    run();
    ASSERT_TRUE(result) << error;
    // A clean run then installs file 3's new version.
    EXPECT_EQ(readAll(install / "data" / "S9140_TR.xml"), Bytes(1203, 'n'));
}

// A full disk while a file comes in is told as a full disk, naming the
// file, not taken for a file of the wrong size; nothing installed changes.
TEST_F(Version, AFullDiskWhileAFileComesInIsToldAsAFullDisk)
{
    ASSERT_NO_FATAL_FAILURE(installThenChangeEveryFile());
    // The fault is on the data folder only, so it is S9140_TR.xml that cannot be written.
    kivtest::FullDisk disk(install / "data");
    const auto before = Snapshot(install);
    run();
    EXPECT_FALSE(result);
    // The message names the full path of the file being written.
    EXPECT_EQ(error, "파일을 쓸 수 없습니다: " + (install / "data" / "S9140_TR.xml").string() + " (디스크 공간이 부족합니다)");
    EXPECT_EQ(status, error);
    EXPECT_EQ(Snapshot(install), before);
}

// A replaced file keeps its mode; a new program or library (by its name or
// its first bytes) can be run, a new data file cannot.
TEST_F(Version, ReplacedFilesKeepTheirModeAndNewProgramsCanRun)
{
    namespace fs = std::filesystem;
    // The first four bytes are the ELF magic, so this file counts as a program by its content.
    server.addFile({5, "libKivExtra.so", "", "", "", "", "1", "20261201", std::string("\x7f" "ELF", 4) + Bytes(50, 'e')});
    // A script starting with "#!" counts as runnable.
    server.addFile({6, "kivtool", "", "", "", "", "1", "20261201", "#!/bin/sh\nexit 0\n"});
    ASSERT_TRUE(run().size() > 0 && result) << error;
    const auto runnable = [&](const char* name) {
        // Only the owner's execute bit is checked.
        return (fs::status(install / name).permissions() & fs::perms::owner_exec) != fs::perms::none;
    };
    // ZUBLogin and S9140 have no extension and are still made runnable.
    for (const char* name : {"ZUBLogin", "S9140", "libKivExtra.so", "kivtool"})
        EXPECT_TRUE(runnable(name)) << name;
    EXPECT_FALSE(runnable("data/S9140_TR.xml"));
    EXPECT_FALSE(runnable("QZSERVER.INF"));

    // Modes unlike the defaults, so keeping them can be told apart from setting them afresh.
    fs::permissions(install / "S9140", fs::perms(0750));
    fs::permissions(install / "data" / "S9140_TR.xml", fs::perms(0600));
    // A new date for all six files forces every one to be replaced.
    for (int id = 1; id <= 6; ++id)
        server.editFile(id, [](VersionServer::File& f) { f.date = "20261214"; });
    ASSERT_TRUE(run().size() > 0 && result) << error;
    // The exact mode is compared, not just the execute bit.
    EXPECT_EQ(fs::status(install / "S9140").permissions(), fs::perms(0750));
    EXPECT_EQ(fs::status(install / "data" / "S9140_TR.xml").permissions(), fs::perms(0600));
}
