// Writes the seed corpora of the fuzz targets from records the project
// itself makes: the stand-in market data's replies and pushes (laid out by
// the screen program's TR definitions), what the stand-in servers send on
// the wire, the client packets the protocol builds, and the chart cell of
// the layout test's file. Run once when a format changes:
//
//   make_seeds <source folder>/fuzz/corpus
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <pugixml.hpp>

#include "MarketData.h"
#include "Protocol.h"
#include "StandIn.h"
#include "UKivTRItem.h"
#include "UKivTRStore.h"

namespace fs = std::filesystem;
using namespace comproc;
using namespace std::chrono_literals;

namespace {

// Set once in main before any seed is written; every target writes into a subfolder of this path
// named after the target.
fs::path gOut;

// Creates the target's folder on first use and writes the bytes raw in binary mode; a default
// ofstream truncates, so a seed of the same name is replaced.
void write(const std::string& target, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    fs::create_directories(gOut / target);
    std::ofstream(gOut / target / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// The data follows the header directly, and the length field counts only the data: a 10-byte
// record gives a packet of hdr::RequestSize + 10 bytes with length 10.
Packet clientPacket(char svc, int server, std::string_view trId, std::string_view subject, std::string_view data = {})
{
    Packet packet = blankPacket(hdr::RequestSize + data.size());
    setDataLength(packet, static_cast<int>(data.size()));
    setServerNo(packet, server);
    setTrId(packet, trId);
    setSubject(packet, subject);
    setSvcType(packet, svc);
    std::copy(data.begin(), data.end(), packet.begin() + hdr::RequestSize);
    return packet;
}

// The request record of a definition for one stock.
std::string requestRecord(const TTRItem& definition)
{
    // Works on a clone so the loaded definition stays untouched; only input fields whose name is
    // in the map get a value, and the others keep what the clone holds.
    const auto item = definition.Clone();
    const std::map<std::string, std::string> values{{"시장", "1"}, {"종목코드", "005930"}, {"주기", "1"},
                                                    {"기간", "1"}, {"데이타건수", "5"}, {"수정주가", "1"}};
    for (int i = 0; i < item->InFieldList.Count(); ++i) {
        TTRField& field = item->InFieldList.Items(i);
        if (const auto it = values.find(field.FieldName); it != values.end())
            field.SetValue(it->second);
    }
    // A record that cannot be built comes back empty rather than failing.
    if (item->MakeSendData() <= 0)
        return {};
    return {item->SendBuffer().begin(), item->SendBuffer().end()};
}

// TR records: one byte naming the definition (requests, then subscriptions,
// in file order), one byte for a reply (1) or a push (0), the data.
void trRecords(kivservers::MarketData& market, const fs::path& definitions)
{
    TTRItemList requests, subscriptions;
    std::string error;
    if (!LoadTRDefinitions(definitions, requests, subscriptions, error))
        throw std::runtime_error(error);
    // Counts across both lists, requests first, so a seed's first byte is the definition's
    // position in the fuzz target's list; it advances even for skipped definitions so later
    // indices stay aligned.
    int index = 0;
    for (int i = 0; i < requests.Count(); ++i, ++index) {
        const TTRItem& definition = requests.Items(i);
        const std::string data = market.reply(definition.TRID, bytesOf(requestRecord(definition)));
        // Empty answers and ones over 4000 bytes get no seed, which keeps the corpus small.
        if (data.empty() || data.size() > 4000)
            continue;
        // Mode 1 sets only the low bit, which the target reads as a reply; bit 1 stays clear, so
        // not a failed one.
        std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(index), 1};
        seed.insert(seed.end(), data.begin(), data.end());
        write("tr_record", "reply_" + definition.TRID, seed);
    }
    for (int i = 0; i < subscriptions.Count(); ++i, ++index) {
        const TTRItem& definition = subscriptions.Items(i);
        const std::string data = market.push(definition.TRID, "005930", 1);
        if (data.empty() || data.size() > 4000)
            continue;
        // Mode 0 makes the target decode the data as a push.
        std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(index), 0};
        seed.insert(seed.end(), data.begin(), data.end());
        write("tr_record", "push_" + definition.TRID, seed);
    }
}

// A client on loopback that sends packets and keeps every byte the server
// sends back, for a while.
std::vector<std::uint8_t> converse(int port, const std::vector<Packet>& packets, std::chrono::milliseconds listen,
                                   const std::function<void()>& meanwhile = {})
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect throws, which main reports before returning 1.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("connect");
    for (const Packet& p : packets) {
        ::send(fd, p.data(), p.size(), MSG_NOSIGNAL);
        std::this_thread::sleep_for(30ms);
    }
    // Runs after all packets are sent and before reading starts; what the server sends meanwhile
    // waits in the socket's buffer, so none of it is lost.
    if (meanwhile)
        meanwhile();
    // A 100 ms receive timeout makes a quiet recv return, so the loop can check the deadline; a
    // negative result just loops again.
    timeval tv{0, 100000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::vector<std::uint8_t> got;
    const auto end = std::chrono::steady_clock::now() + listen;
    std::uint8_t buffer[4096];
    // Ends at the deadline or when the peer closes (n == 0), whichever comes first.
    while (std::chrono::steady_clock::now() < end) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0)
            got.insert(got.end(), buffer, buffer + n);
        else if (n == 0)
            break;
    }
    ::close(fd);
    return got;
}

void serverStreams(kivservers::MarketData& market, const fs::path& definitions)
{
    kivservers::LoginServer login;
    kivservers::LoginServer::Settings settings;
    // These three entries are what the login server's answer lists, so the seed holds a server
    // list of three.
    settings.servers = {{201, "127.0.0.1", 7201}, {301, "127.0.0.1", 7301}, {901, "libKivBroker.so", 0}};
    login.configure(settings);
    // Started with port 0; port() afterwards gives the port it actually listens on.
    login.start(0);
    // The data is 82 blanks, the sum of the widths written out; only data byte 80 is set.
    Packet loginRequest = clientPacket(SVC_REQUEST, SERVER_LOGIN, "TRN99101", "", std::string(4 + 1 + 20 + 1 + 20 + 1 + 32 + 1 + 1 + 1, ' '));
    loginRequest[hdr::RequestSize + 80] = 'C';
    write("server_stream", "login_answer", converse(login.port(), {loginRequest}, 300ms));

    // Server number 301 matches the number in every packet sent here and in the fuzz target's
    // registered requests.
    kivservers::DataServer data(301);
    market.install(data);
    data.start(0);
    TTRItemList requests, subscriptions;
    std::string error;
    LoadTRDefinitions(definitions, requests, subscriptions, error);
    // What the relay writes: the client's packet with its window, serial or
    // key filled in (windows 11 and 12, numbers from 200 as the fuzz target's
    // relay issues them).
    std::vector<Packet> sent{clientPacket(SVC_REQUEST, 301, "TRN99102", "")};
    Packet subscription = clientPacket(SVC_SUBSCRIBE, 301, "TRN02001", "005930");
    setSubjectFlag(subscription, 'Y');
    setClientWindow(subscription, 11);
    // Window 11 and key 200 are the first window and the first number the fuzz target's relay
    // issues, so a replay of this stream reaches someone.
    setRequestKey(subscription, 200);
    sent.push_back(subscription);
    const TTRItem* chart = requests.FindTRItem("TRN03001");
    Packet request = clientPacket(SVC_REQUEST, 301, "TRN03001", "005930", requestRecord(*chart));
    setClientWindow(request, 11);
    setRequestKey(request, 200);
    sent.push_back(request);
    // After the packets and a 50 ms pause, two push rounds and the disconnect notice are sent, and
    // 400 ms of listening collects them along with the replies.
    const auto session = converse(data.port(), sent, 400ms, [&] {
        std::this_thread::sleep_for(50ms);
        data.pushNow();
        data.pushNow();
        data.sendDisconnectNotice();
    });
    write("server_stream", "market_session", session);
    // The same bytes seed the framing target, which splits the same length-prefixed stream.
    write("framing", "market_session", session);
}

void clientSteps(const fs::path& definitions)
{
    TTRItemList requests, subscriptions;
    std::string error;
    LoadTRDefinitions(definitions, requests, subscriptions, error);
    std::vector<std::uint8_t> steps;
    // A step of kind 0: window, code index, then the block size as two little-endian bytes; a
    // 300-byte block gives 44, 1, then the block itself.
    auto raw = [&](std::uint8_t window, std::uint8_t codeIndex, const Packet& block) {
        steps.insert(steps.end(), {0, window, codeIndex, static_cast<std::uint8_t>(block.size() & 0xFF),
                                   static_cast<std::uint8_t>(block.size() >> 8)});
        steps.insert(steps.end(), block.begin(), block.end());
    };
    steps.insert(steps.end(), {1, 0, 1});  // window 1 registers for status
    steps.insert(steps.end(), {1, 1, 3});  // window 2 too
    raw(0, 1, clientPacket(SVC_SUBSCRIBE, 301, "TRN02001", "005930"));
    raw(1, 1, clientPacket(SVC_SUBSCRIBE, 301, "TRN02001", "005930"));
    raw(0, 0, clientPacket(SVC_REQUEST, 301, "TRN03001", "005930", requestRecord(*requests.FindTRItem("TRN03001"))));
    // Here the fourth byte gives the count of bytes that follow, so 20 bytes of '7' come next.
    steps.insert(steps.end(), {6, 0, 0, 20});  // a push for key 200
    steps.insert(steps.end(), 20, '7');
    steps.insert(steps.end(), {6, 0, 1, 10});  // the reply to serial 200
    steps.insert(steps.end(), 10, '8');
    steps.insert(steps.end(), {3, 1});          // window 2 goes
    steps.insert(steps.end(), {4, 1});          // server 301 logged in again
    raw(0, 2, clientPacket(SVC_UNSUBSCRIBE, 301, "TRN02001", "005930"));
    steps.insert(steps.end(), {7, 1, 5, 4, 'O', 'K', ' ', ' '});
    write("client_blocks", "session", steps);

    std::vector<std::uint8_t> login;
    // Text goes at offsets 0, 4, 36 and 56 with widths 4, 32, 20 and 32, so the last field ends at
    // byte 88.
    Packet block = blankPacket(LoginBlockSize);
    putText(block, 0, 4, "21");
    putText(block, 4, 32, "trader");
    putText(block, 36, 20, "pw");
    putText(block, 56, 32, "CERT");
    // raw appends to steps, so clearing it makes the second seed hold only the login and logout
    // steps.
    steps.clear();
    raw(2, 3, block);
    Packet logout(LogoutBlockSize, 0);
    // The logout block is zero-filled apart from server number 301 as a 32-bit value at offset 0.
    putInt32(logout, 0, 301);
    raw(2, 4, logout);
    write("client_blocks", "login_logout", steps);
}

// The chart cell of the layout test's file, cut to its first period and two
// entries of each moving-average list so that a seed stays small.
void layoutCell(const fs::path& source)
{
    pugi::xml_document doc;
    if (!doc.load_file((source / "tests/engine/data/chart_cell.xml").c_str()))
        throw std::runtime_error("chart_cell.xml");
    // The cell is the first child of the file's root element; removing PROP1 through PROP6 keeps
    // only PROP0, and a name not present is left alone.
    pugi::xml_node cell = doc.first_child().first_child();
    for (int p = 1; p <= 6; ++p)
        cell.remove_child(("PROP" + std::to_string(p)).c_str());
    pugi::xml_node bands = cell.child("PROP0").child("BANDS");
    for (const char* list : {"CANDLEMA", "VOLUMEMA"}) {
        pugi::xml_node ma = bands.child(list);
        // Trims from the end until at most two entries remain; a list that is missing yields an
        // empty child range, so its loop does nothing.
        while (std::distance(ma.children().begin(), ma.children().end()) > 2)
            ma.remove_child(ma.last_child());
    }
    std::ostringstream out;
    pugi::xml_document cut;
    // Copied into a fresh document so the cell is its first element, which is what the fuzz target
    // reads as the cell.
    cut.append_copy(cell);
    cut.save(out, "", pugi::format_raw);
    write("layout_xml", "chart_cell", bytesOf(out.str()));
}

} // namespace

// Returns 2 on wrong usage, 1 when any step throws, else 0; the market data is loaded first
// because the TR records and the server streams both read from it.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "make_seeds <corpus folder>\n");
        return 2;
    }
    gOut = argv[1];
    const fs::path source(KIV_SOURCE_DIR);
    const fs::path definitions = source / "client/data/S9140_TR.xml";
    try {
        kivservers::MarketData market;
        std::string error;
        if (!market.load(definitions, error))
            throw std::runtime_error(error);
        trRecords(market, definitions);
        serverStreams(market, definitions);
        clientSteps(definitions);
        layoutCell(source);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
