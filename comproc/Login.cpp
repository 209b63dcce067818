/*
 * Runs the login exchange with the login server over a short-lived socket. It parses the server
 * list from the answer, loads and logs in broker modules for module servers, and starts a lasting
 * connection with an announcement for every other server. Announcement answers, disconnect notices
 * and the process's own status messages then move each server's state in the shared CLoginInfo.
 * Relogs go through the server map. The overall state moves from Idle to Closed to LoggingIn to
 * LoggedIn; every failure returns it to Idle after a status text goes to the clients.
 */
#include "Login.h"

#include <ace/INET_Addr.h>
#include <ace/SOCK_Connector.h>
#include <ace/SOCK_Stream.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <platform/text.h>

#include "Framing.h"
#include "ProcessWindow.h"
#include "Trace.h"

namespace comproc {

namespace {

// FS ends every field of a login request.
constexpr std::uint8_t FS = 0x1C;
constexpr int ForcedLoginCode = 9111;
constexpr std::size_t ServerRecordSize = 26;
constexpr std::size_t ServerRecordsAt = 69;

// Writes the value of `text` (up to its first blank or zero byte) from `at`,
// cut at `width`; the rest of the field stays blank.
void putValue(Packet& packet, std::size_t at, std::size_t width, std::string_view text)
{
    // Only the text up to the first blank or zero byte is written: "AB CD" writes "AB".
    std::size_t n = 0;
    while (n < text.size() && text[n] != ' ' && text[n] != '\0')
        ++n;
    putText(packet, at, width, text.substr(0, n));
}

struct Field {
    std::string_view value;
    std::size_t width;
};

// A request of the login exchange: a blank header with its service type,
// server and TR, then GroupID, UserID and PassWd followed by `more`, each
// field written as putValue does and followed by FS.
Packet credentialPacket(const CLoginInfo& info, int server, std::string_view trId, std::initializer_list<Field> more)
{
    // The three credential fields take 4, 20 and 20 bytes, each plus FS, so 47 bytes. The login
    // request adds 33 + 2 for 82 data bytes; an announcement adds 9 + 33 for 89.
    std::vector<Field> fields{{info.groupId, 4}, {info.userId, 20}, {info.passWd, 20}};
    fields.insert(fields.end(), more);
    std::size_t size = 0;
    for (const Field& field : fields)
        size += field.width + 1;
    Packet packet = blankPacket(hdr::RequestSize + size);
    setDataLength(packet, static_cast<int>(size));
    setSvcType(packet, SVC_REQUEST);
    setServerNo(packet, server);
    setTrId(packet, trId);
    std::size_t at = hdr::RequestSize;
    for (const Field& field : fields) {
        putValue(packet, at, field.width, field.value);
        at += field.width;
        packet[at++] = FS;
    }
    return packet;
}

// Cuts at the first zero byte, then drops trailing blanks.
std::string trimmed(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

// Skips leading blanks and reads digits up to the first other character, so "  42x" gives 42. It
// takes no sign, and no digits give 0.
int atoiText(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    long long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        v = v * 10 + (text[i] - '0');
        ++i;
    }
    return static_cast<int>(v);
}

enum class ReadFailure { None, Prefix, Rest };

// Reads one framed packet, every part of it within the time-out.
ReadFailure readPacket(ACE_SOCK_Stream& stream, Packet& packet, const ACE_Time_Value* timeout)
{
    // This source ignores `bounded`, so every read, the first byte included, waits at most
    // `timeout`.
    struct Source : IFrameSource {
        Source(ACE_SOCK_Stream& stream, const ACE_Time_Value* timeout) : stream(stream), timeout(timeout) {}
        bool read(std::uint8_t* into, std::size_t n, bool) override
        {
            size_t got = 0;
            return stream.recv_n(into, n, timeout, &got) > 0 && got == n;
        }
        ACE_SOCK_Stream& stream;
        const ACE_Time_Value* timeout;
    } source(stream, timeout);
    const Frame frame = readFrame(source);
    switch (frame.status) {
    case FrameStatus::Packet:
        // The bytes are copied out, and the message block that readFrame handed over is released.
        packet.assign(frame.block->rd_ptr(), frame.block->wr_ptr());
        frame.block->release();
        return ReadFailure::None;
    case FrameStatus::NoPrefix:
        return ReadFailure::Prefix;
    case FrameStatus::BadPrefix:
    // A bad prefix and a short body both count as a failure after the prefix.
    case FrameStatus::ShortBody:
        break;
    }
    return ReadFailure::Rest;
}

bool sendAll(ACE_SOCK_Stream& stream, const Packet& packet, const ACE_Time_Value* timeout)
{
    size_t sent = 0;
    // MSG_NOSIGNAL makes a closed peer fail the send instead of raising SIGPIPE.
    return stream.send_n(packet.data(), packet.size(), MSG_NOSIGNAL, timeout, &sent) > 0 && sent == packet.size();
}

// Clipped to the packet's end; a field starting past it is empty.
std::string_view fieldOf(Bytes packet, std::size_t at, std::size_t width)
{
    if (at >= packet.size())
        return {};
    return {reinterpret_cast<const char*>(packet.data() + at), std::min(width, packet.size() - at)};
}

} // namespace

// Parses the login answer's data after the reply header. The count is 5 characters at data byte
// 63. Each record from byte 69 holds a 4-digit number, a 15-byte address at +4 and a 6-digit port
// at +20.
ServerList parseServerList(Bytes answer)
{
    ServerList list;
    if (answer.size() < hdr::ReplySize)
        return list;
    // The server list: count at data byte 63, records of 26 bytes from 69.
    const std::size_t d = hdr::ReplySize;
    const std::size_t dataSize = answer.size() - d;
    long long count = atoiText(fieldOf(answer, d + 63, 5));
    const long long fits = dataSize > ServerRecordsAt
                               ? static_cast<long long>((dataSize - ServerRecordsAt) / ServerRecordSize)
                               : 0;
    // The count is bounded by MaxServers and by the whole records that fit. For example, 121 data
    // bytes hold (121 - 69) / 26 = 2 records, so a count of 3 becomes 2 and is traced.
    const long long bounded = std::min<long long>({count, static_cast<long long>(CLoginInfo::MaxServers), fits});
    if (bounded < count)
        Trace("SERVER LIST CUT [%lld] -> [%lld]", count, bounded);
    count = bounded;
    if (count <= 0)
        return list;

    // The login code (8 bytes) and key (32 bytes) are kept for the announcements.
    list.loginCode = fieldValue(std::span<const char>(fieldOf(answer, d + 0, 8)));
    list.loginKey = fieldValue(std::span<const char>(fieldOf(answer, d + 9, 32)));
    for (long long k = 0; k < count; ++k) {
        const std::size_t at = d + ServerRecordsAt + static_cast<std::size_t>(k) * ServerRecordSize;
        CServerEntry entry;
        entry.number = atoiText(fieldOf(answer, at, 4));
        list.addresses.push_back(trimmed(fieldOf(answer, at + 4, 15)));
        entry.address = list.addresses.back();
        // The entry's address is padded with blanks to 16 bytes. The trimmed form stays in
        // `addresses`, and Relogin trims the padded one again.
        entry.address.resize(16, ' ');
        entry.port = atoiText(fieldOf(answer, at + 20, 6));
        list.entries.push_back(entry);
    }
    return list;
}

CLogin::CLogin(CLoginInfo& info, CServerMap& servers, CClientProtocol& protocol, IProcessWindow& window)
    : m_info(info), m_servers(servers), m_protocol(protocol), m_window(window)
{
}

Packet CLogin::loginPacket(char mode) const
{
    const std::string modeText(1, mode);
    return credentialPacket(m_info, SERVER_LOGIN, "TRN99101", {{m_info.publicKey, 32}, {modeText, 1}});
}

Packet CLogin::announcement(int server) const
{
    return credentialPacket(m_info, server, "TRN99102", {{m_info.loginCode, 8}, {m_info.loginKey, 32}});
}

int CLogin::fail(std::string_view text, int result)
{
    m_protocol.sendStatusText(SERVER_LOGIN, -1, text);
    m_info.setOverall(OverallState::Idle);
    return result;
}

// Returns 1 when the connections are started. It returns 0 when the server refuses or a forced
// login is declined, with the server's message passed on. It returns -1 on other failures, or when
// the overall state was not Idle, in which case nothing is sent.
int CLogin::Login(const LoginBlock& block)
{
    if (!m_info.moveOverall(OverallState::Idle, OverallState::Closed))
        return -1;
    m_servers.CloseAll();
    m_info.setOverall(OverallState::LoggingIn);

    const CConfig& config = m_info.config;
    // GroupID is taken whole, while the other fields go through fieldValue.
    m_info.groupId.assign(block.groupId.data(), block.groupId.size());
    m_info.userId = fieldValue(block.userId);
    m_info.passWd = fieldValue(block.passWd);
    m_info.publicKey = fieldValue(block.publicKey);
    Trace("LOGIN CONNECT [%s] [%d] [%s]", config.serverIp.c_str(), config.serverPort, m_info.userId.c_str());
    Packet request = loginPacket('C');

    // An empty or unresolvable address fails like a refused connection.
    ACE_INET_Addr address;
    ACE_SOCK_Connector connector;
    ACE_SOCK_Stream stream;
    // A negative WAIT_TIME is used as a time-out of 0.
    const ACE_Time_Value waitTime(std::max(config.waitTime, 0));
    if (config.serverIp.empty()
        || address.set(static_cast<u_short>(config.serverPort), config.serverIp.c_str(), 1, AF_INET) == -1
        || connector.connect(stream, address, &waitTime) == -1) {
        stream.close();
        return fail("로그인서버에 접속할수 없습니다.", -1);
    }
    const ACE_Time_Value sendLimit(10);
    if (!sendAll(stream, request, &sendLimit)) {
        stream.close();
        return fail("로그인서버에 접속중 에러가 발생했습니다.", -1);
    }
    const ACE_Time_Value answerLimit(m_answerTimeout);
    Packet answer;
    switch (readPacket(stream, answer, &answerLimit)) {
    case ReadFailure::Prefix:
        stream.close();
        return fail("B로그인서버에 접속중 에러가 발생했습니다.", -1);
    case ReadFailure::Rest:
        stream.close();
        return fail("로그인서버에 접속중 에러가 발생했습니다.", -1);
    case ReadFailure::None:
        break;
    }
    stream.close();

    // The server answers ForcedLoginCode when a forced login must be asked for. Without the ask
    // hook, or on a no, its message goes to the clients and the result is 0. On a yes, the same
    // address is connected again and mode 'F' is sent.
    if (answer.size() >= hdr::ReplySize && PacketView(answer).resultCode() == ForcedLoginCode) {
        const bool yes = m_ask && m_ask();
        if (!yes) {
            m_protocol.sendStatusWire(SERVER_LOGIN, -1, PacketView(answer).resultMessage());
            m_info.setOverall(OverallState::Idle);
            return 0;
        }
        if (connector.connect(stream, address) == -1) {
            stream.close();
            return fail("로그인서버에 접속할수 없습니다.", -1);
        }
        request = loginPacket('F');
        if (!sendAll(stream, request, &sendLimit)) {
            stream.close();
            return fail("로그인서버에 데이터 전송중 에러가 발생했습니다.", -1);
        }
        if (readPacket(stream, answer, &answerLimit) != ReadFailure::None) {
            stream.close();
            return fail("로그인 서버에서 응답중 에러가 발생했습니다.", -1);
        }
        stream.close();
    }

    if (answer.size() < hdr::ReplySize) {
        // An answer without its result fields is no answer.
        return fail("로그인서버에 접속중 에러가 발생했습니다.", -1);
    }
    const PacketView view(answer);
    // A positive result code is a refusal: the message goes to the clients unchanged, and the
    // state returns to Idle.
    if (view.resultCode() > 0) {
        const std::string message = trimmed(view.resultMessage());
        Trace("SERVER STATUS  [%d] [%s]", view.resultCode(), platform::text::cp949ToUtf8(message).c_str());
        m_protocol.sendStatusWire(SERVER_LOGIN, -1, view.resultMessage());
        m_info.setOverall(OverallState::Idle);
        return 0;
    }

    ServerList list = parseServerList(answer);
    if (list.entries.empty())
        return fail("접속할 서버가 없습니다.", -1);
    m_info.loginCode = std::move(list.loginCode);
    m_info.loginKey = std::move(list.loginKey);

    // The whole table is listed (state 0) before the first connection starts,
    // so no announcement answer can find every server logged in early.
    const std::vector<CServerEntry>& entries = list.entries;
    const std::vector<std::string>& addresses = list.addresses;
    m_info.setServers(entries);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const CServerEntry& entry = entries[k];
        const std::string& address = addresses[k];
        Trace("Connect Server !! [%d]", entry.number);
        // Module servers (SERVER_MODULE_FIRST and above) need both hooks. A missing hook fails the
        // login just like a failing one.
        if (entry.number >= SERVER_MODULE_FIRST) {
            if (!m_modules.load || !m_modules.load(entry.number, address))
                return fail("증권사 모듈 로딩하는 과정에서 에러가 발생했습니다.", -1);
            if (!m_modules.login || !m_modules.login(entry.number, m_info))
                return fail("증권사 모듈 변경으로 재구동 해야 합니다. 재접속 하시기 바랍니다.", -1);
            Trace("CONNECT SERVER 900 [%d] IP [%s] PORT[%d]", entry.number, address.c_str(), entry.port);
            // A module server is logged in at once; when the servers listed
            // before it have all answered already, it completes the login.
            if (m_info.setServerStateAndCheck(entry.number, SERVER_LOGGED_IN) == 0)
                m_protocol.sendStatus(SERVER_LOGIN, 1);
        } else {
            // TCP servers get a connection that sends their announcement. Their LOGGED_IN comes
            // later, in AnnouncementAnswer.
            m_servers.Start(entry.number, address, entry.port, announcement(entry.number));
            Trace("CONNECT SERVER[%d]", entry.number);
        }
    }
    // LoggedIn here means every connection was started, not that every server has answered.
    m_info.setOverall(OverallState::LoggedIn);
    return 1;
}

void CLogin::Logout(int server)
{
    // Server 0 stands for every server: it closes them all and sets the overall state to Closed.
    if (server == 0) {
        m_info.setOverall(OverallState::Closed);
        m_servers.CloseAll();
        return;
    }
    m_info.setServerState(server, SERVER_LOGGED_OUT);
    m_servers.CloseOne(server);
}

void CLogin::Shutdown()
{
    m_info.setOverall(OverallState::Closed);
    // What the clients sent last (their cancelled subscriptions, mostly)
    // goes out before the connections close; a server that takes nothing
    // holds the quit up only briefly.
    if (!m_servers.sender().drain(std::chrono::milliseconds(500)))
        Trace("SEND QUEUE NOT EMPTY AT CLOSE");
    m_servers.CloseAll();
}

// Result 0 marks the server LOGGED_IN; any other result marks it RELOGIN.
void CLogin::AnnouncementAnswer(Bytes packet)
{
    const PacketView view(packet);
    const int server = view.serverNo();
    Trace("RECV CT MSG [%.8s] [%d]", view.trId().data(), server);
    // A control packet may come without the result fields: no failure code.
    const int result = packet.size() >= hdr::ResultCode + hdr::ResultCodeSize ? view.resultCode() : 0;
    const int state = result == 0 ? SERVER_LOGGED_IN : SERVER_RELOGIN;

    // A relogging server that answers successfully finishes its relog alone. The synchronous
    // WM_COMM_STATUS resubscribes its clients before status 1 goes out, and the overall login
    // state is left alone.
    if (m_info.serverState(server) == SERVER_RELOGIN && state == SERVER_LOGGED_IN) {
        Trace("RELOGIN !! [%d]", server);
        m_info.setServerState(server, SERVER_LOGGED_IN);
        m_window.send(WM_COMM_STATUS, ReasonReloginDone, server);
        m_protocol.sendStatus(server, 1);
        return;
    }
    // A return of 0 from setServerStateAndCheck is taken as the whole login being complete, and
    // status 1 goes to the login clients. Any other value is only traced.
    const int first = m_info.setServerStateAndCheck(server, state);
    if (first == 0)
        Trace("SERVER STATUS CONNECT !!!!!!!!!!!!!!!!");
    else
        Trace("SERVER STATUS NO CONNECT [%d]", first);
    const std::string message = packet.size() >= hdr::ReplySize ? trimmed(view.resultMessage()) : std::string();
    Trace("[%.8s]LOGIN MSG [R:%d] [%d] [%d] [%s]", view.trId().data(), result, server, state,
          platform::text::cp949ToUtf8(message.substr(0, platform::text::cp949Boundary(message, 80))).c_str());
    if (first == 0) {
        m_protocol.sendStatus(SERVER_LOGIN, 1);
        Trace("CONNECT OK !! [%d][%d]", server, m_protocol.statusKey());
    } else {
        Trace("CONNECT WAIT [%d] !!!!", first);
    }
}

void CLogin::DisconnectNotice(Bytes packet)
{
    const int server = PacketView(packet).serverNo();
    // The server goes back to LISTED, and the clients get login status 0.
    m_info.setServerState(server, SERVER_LISTED);
    m_protocol.sendStatus(SERVER_LOGIN, 0);
    Trace("RECV DISCONNECT MSG !! [%d] [%d]", server, m_protocol.statusKey());
    m_window.post(WM_COMM_STATUS, ReasonDisconnect, server);
}

void CLogin::startRelogin(int server)
{
    // Clients get status 4 before the state becomes RELOGIN and the connection is restarted.
    m_protocol.sendStatusText(server, 4, "");
    m_info.setServerState(server, SERVER_RELOGIN);
    Trace("RELOGIN [%d] [%d]", server, m_protocol.statusKey());
    Relogin(server);
}

void CLogin::OnOwnStatus(std::intptr_t reason, std::intptr_t lParam)
{
    const int server = static_cast<int>(lParam);
    switch (reason) {
    case ReasonLost: {
        const int state = m_info.serverState(server);
        // Lost servers relog only when they are LOGGED_IN or RELOGIN; any other state is only
        // traced.
        if (state == SERVER_LOGGED_IN || state == SERVER_RELOGIN)
            startRelogin(server);
        else
            Trace("Relogin Error not Found !! [%d]", server);
        break;
    }
    case ReasonReloginDone:
        m_protocol.resubscribe(server);
        m_protocol.sendStatusText(server, 1, "");
        break;
    case ReasonReloginAll:
        // Broker-module servers keep their module: only TCP servers are
        // logged in again.
        for (const CServerEntry& entry : m_info.servers()) {
            // Only servers 202 to SERVER_MODULE_FIRST - 1 that are not already relogging restart.
            if (entry.number > 201 && entry.number < SERVER_MODULE_FIRST && entry.state != SERVER_RELOGIN)
                startRelogin(entry.number);
        }
        break;
    default:
        break;
    }
}

void CLogin::Relogin(int server)
{
    // The old connection is closed before the lookup, so a server missing from the table ends up
    // closed with no new connection.
    m_servers.CloseOne(server);
    const auto entry = m_info.server(server);
    if (!entry) {
        Trace("Relogin Error not Found !! [%d]", server);
        return;
    }
    m_servers.Start(server, trimmed(entry->address), entry->port, announcement(server));
    Trace("RELOGIN SERVER[%d]", server);
}

} // namespace comproc
