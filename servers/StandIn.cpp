#include "StandIn.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <platform/text.h>

namespace kivservers {

using namespace comproc;

// ----------------------------------------------------------------- Connection

Connection::~Connection()
{
    ::close(m_fd);
}

bool Connection::send(Bytes bytes)
{
    // Replies come from reader threads and pushes from the push thread, so the lock keeps one
    // packet's bytes from interleaving with another's.
    std::lock_guard guard(m_sendLock);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The loop handles short writes, e.g. 300 bytes sent as 200 then 100. MSG_NOSIGNAL turns a
        // write to a closed peer into an error instead of SIGPIPE.
        const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes written, or any error but EINTR, is taken as the peer being gone.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void Connection::drop()
{
    {
        // The flag is set under the pause lock so waitWhilePaused's predicate sees it. The notify
        // follows after the lock is released.
        std::lock_guard guard(m_pauseLock);
        m_dropped = true;
    }
    // The notify wakes a paused reader so it returns false. The shutdown makes a reader blocked in
    // recv see end of stream.
    m_resume.notify_all();
    ::shutdown(m_fd, SHUT_RDWR);
}

bool Connection::dropped()
{
    std::lock_guard guard(m_pauseLock);
    return m_dropped;
}

void Connection::pauseReading()
{
    std::lock_guard guard(m_pauseLock);
    m_paused = true;
}

void Connection::resumeReading()
{
    {
        std::lock_guard guard(m_pauseLock);
        m_paused = false;
    }
    m_resume.notify_all();
}

bool Connection::waitWhilePaused()
{
    std::unique_lock lock(m_pauseLock);
    // The predicate guards against spurious wakes. A drop ends the wait even while still paused.
    m_resume.wait(lock, [this] { return !m_paused || m_dropped; });
    return !m_dropped;
}

// ------------------------------------------------------------------- Listener

Listener::~Listener()
{
    stop();
}

bool Listener::start(int port)
{
    // A stopped listener starts again (a server that went down and comes back).
    m_stopping = false;
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return false;
    // SO_REUSEADDR lets a restarted listener bind its old port while earlier connections linger in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    // The listener binds only to loopback, so nothing off the host can connect.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listenFd, 16) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    // getsockname reads back the port the kernel chose when port is 0.
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // The accept thread starts only once bind and listen have succeeded.
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void Listener::stop()
{
    // exchange makes a second call return at once. LoginServer's destructor and then ~Listener
    // both call stop().
    if (m_stopping.exchange(true))
        return;
    // The shutdown makes a blocked accept4 fail, so acceptLoop ends and can be joined.
    if (m_listenFd >= 0)
        ::shutdown(m_listenFd, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // Dropping comes after the join, so no connection can be added behind this snapshot.
    dropConnections();
    std::map<std::thread::id, std::thread> readers;
    {
        std::lock_guard guard(m_lock);
        // Readers are joined outside the lock because an ending reader takes m_lock in its tail. A
        // reader that no longer finds itself in m_readers leaves its thread for this join.
        readers.swap(m_readers);
    }
    for (auto& [id, reader] : readers)
        reader.join();
    // The readers are gone; the last one to end may have left itself here.
    std::thread finished;
    {
        std::lock_guard guard(m_lock);
        // A reader that ended before the swap parked itself in m_finished.
        finished = std::move(m_finished);
    }
    if (finished.joinable())
        finished.join();
    // The socket is closed only after every thread that used it has been joined.
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    m_listenFd = -1;
}

void Listener::acceptLoop()
{
    while (!m_stopping) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // EINTR and ECONNABORTED are transient. Any other error, including the one after
            // shutdown, ends the loop.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto connection = std::make_shared<Connection>(fd);
        std::lock_guard guard(m_lock);
        // stop() may have begun while accept4 was returning. Such a connection is dropped rather
        // than registered.
        if (m_stopping) {
            connection->drop();
            return;
        }
        m_connections.push_back(connection);
        // The thread holds its own shared_ptr, so the Connection lives while its reader runs.
        std::thread reader([this, connection] { readLoop(connection); });
        const std::thread::id id = reader.get_id();
        // m_lock is held through the emplace, so a reader that ends at once still waits and then
        // finds its own entry.
        m_readers.emplace(id, std::move(reader));
    }
}

namespace {

bool readAll(int fd, std::uint8_t* into, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        // recv may return fewer bytes than asked, so the loop continues until n bytes have
        // arrived. End of stream or an error returns false.
        const ssize_t got = ::recv(fd, into + done, n - done, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

void Listener::readLoop(ConnectionPtr connection)
{
    for (;;) {
        Packet packet(hdr::RequestSize);
        // The pause is checked before each packet, never in the middle of one. The first read
        // takes only the length digits.
        if (!connection->waitWhilePaused() || !readAll(connection->fd(), packet.data(), hdr::DataLengthSize))
            break;
        const long long length = parseDigits(packet, hdr::DataLength, hdr::DataLengthSize);
        // A negative parsed length ends the connection.
        if (length < 0)
            break;
        // The length counts bytes after the header. With length 20 the packet becomes RequestSize
        // + 20 bytes, and all but the DataLengthSize bytes already read are read next.
        packet.resize(hdr::RequestSize + static_cast<std::size_t>(length));
        if (!readAll(connection->fd(), packet.data() + hdr::DataLengthSize, packet.size() - hdr::DataLengthSize))
            break;
        onPacket(connection, std::move(packet));
    }
    // The drop comes before onClosed, so dropped() is already true when subscribers are removed.
    connection->drop();
    onClosed(connection);
    // This thread ends here: it leaves itself to be joined by the next
    // reader that ends (or by stop()) and joins the one that ended before
    // it, which has nothing left to run.
    std::thread previous;
    {
        std::lock_guard guard(m_lock);
        m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), connection),
                            m_connections.end());
        const auto self = m_readers.find(std::this_thread::get_id());
        // previous is joined only after the lock is released. That thread did nothing after giving
        // up the lock, so the join returns promptly.
        if (self != m_readers.end()) { // else stop() holds it and joins it
            previous = std::move(m_finished);
            m_finished = std::move(self->second);
            m_readers.erase(self);
        }
    }
    if (previous.joinable())
        previous.join();
}

void Listener::dropConnections()
{
    for (auto& c : connections())
        c->drop();
}

std::size_t Listener::connectionCount()
{
    std::lock_guard guard(m_lock);
    return m_connections.size();
}

std::size_t Listener::readerThreads()
{
    std::lock_guard guard(m_lock);
    // A parked finished thread is counted, so the total can exceed the open connections by one.
    return m_readers.size() + (m_finished.joinable() ? 1 : 0);
}

std::vector<ConnectionPtr> Listener::connections()
{
    std::lock_guard guard(m_lock);
    return m_connections;
}

// ------------------------------------------------------------------ PacketLog

void PacketLog::add(const Packet& packet)
{
    {
        std::lock_guard guard(m_lock);
        m_packets.push_back(packet);
    }
    // waitFor's predicate is re-checked on each add.
    m_changed.notify_all();
}

std::vector<Packet> PacketLog::all()
{
    std::lock_guard guard(m_lock);
    return m_packets;
}

bool PacketLog::waitFor(const std::function<bool(const std::vector<Packet>&)>& pred, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    // pred runs under the log's lock on every wake. The call returns false if the time-out passes
    // with pred still false.
    return m_changed.wait_for(lock, timeout, [&] { return pred(m_packets); });
}

std::size_t PacketLog::countTrId(std::string_view trId)
{
    std::lock_guard guard(m_lock);
    return static_cast<std::size_t>(std::count_if(m_packets.begin(), m_packets.end(),
                                                   [&](const Packet& p) { return PacketView(p).trId() == trId; }));
}

// ---------------------------------------------------------------------- reply

Packet makeReply(const Packet& request, std::string_view data, int resultCode, std::string_view message)
{
    // The reply has room for the reply header plus the data. blankPacket fills it first.
    Packet reply = blankPacket(hdr::ReplySize + data.size());
    // Only the request header is echoed, never its data. A request shorter than a header copies
    // what it has.
    std::copy_n(request.begin(), std::min(request.size(), hdr::RequestSize), reply.begin());
    // The length field counts the reply's extra header bytes plus the data, never the request
    // header.
    setDataLength(reply, static_cast<int>(hdr::ReplyExtra + data.size()));
    setSvcType(reply, SVC_REPLY);
    putDigits(reply, hdr::ResultCode, hdr::ResultCodeSize, resultCode);
    putText(reply, hdr::ResultMessage, hdr::ResultMessageSize, message);
    std::copy(data.begin(), data.end(), reply.begin() + hdr::ReplySize);
    return reply;
}

// ---------------------------------------------------------------- LoginServer

void LoginServer::configure(Settings settings)
{
    std::lock_guard guard(m_lock);
    m_settings = std::move(settings);
}

void LoginServer::onPacket(const ConnectionPtr& connection, Packet packet)
{
    // Every packet is logged, even when the server is silent or the TR is not the login.
    m_log.add(packet);
    Settings s;
    {
        std::lock_guard guard(m_lock);
        // The settings are copied under the lock, so configure() may run during an answer without
        // changing it halfway.
        s = m_settings;
    }
    if (s.silent || PacketView(packet).trId() != "TRN99101")
        return;
    // The mode byte sits at data offset 80, after PublicKey and its separator (47+32+1). A shorter
    // packet counts as mode 'C'.
    const char mode = packet.size() > hdr::RequestSize + 80 ? static_cast<char>(packet[hdr::RequestSize + 80]) : 'C';
    if (s.account) {
        // TRN99101: GroupID 4, UserID 20, PassWd 20, PublicKey 32, each
        // followed by a separator.
        auto field = [&](std::size_t at, std::size_t width) {
            std::string value;
            // A field the packet is too short to hold reads as empty.
            if (packet.size() >= hdr::RequestSize + at + width)
                value.assign(reinterpret_cast<const char*>(packet.data()) + hdr::RequestSize + at, width);
            // Trailing spaces and NULs are trimmed, so padded fields compare equal to the
            // settings.
            while (!value.empty() && (value.back() == ' ' || value.back() == '\0'))
                value.pop_back();
            return value;
        };
        // The offsets follow each field and its separator: 4+1=5, 5+20+1=26, 26+20+1=47. GroupID
        // is never checked.
        if (field(5, 20) != s.account->userId || field(26, 20) != s.account->passWd
            || field(47, 32) != s.account->publicKey) {
            connection->send(makeReply(packet, {}, BadLoginCode, platform::text::utf8ToCp949(BadLoginMessage)));
            return;
        }
    }
    // The checks run in this order: account, then already-connected, then the configured result
    // code. Mode 'F' skips the already-connected answer.
    if (s.alreadyConnected && mode != 'F') {
        connection->send(makeReply(packet, {}, 9111, s.resultMessage.empty() ? "ALREADY CONNECTED" : s.resultMessage));
        return;
    }
    if (s.resultCode != 0) {
        connection->send(makeReply(packet, {}, s.resultCode, s.resultMessage));
        return;
    }
    // LoginCode 8, one byte, LoginKey 32, 22 other bytes, count 5 at 63, one
    // byte, then 26-byte server records.
    std::string data(69, ' ');
    // Values longer than their field are cut, and shorter ones leave the rest as spaces.
    data.replace(0, std::min<std::size_t>(8, s.loginCode.size()), s.loginCode.substr(0, 8));
    data.replace(9, std::min<std::size_t>(32, s.loginKey.size()), s.loginKey.substr(0, 32));
    // claimedCount lets the answer state a count that differs from the records actually written.
    const int count = s.claimedCount >= 0 ? s.claimedCount : static_cast<int>(s.servers.size());
    char digits[16];
    // The modulo keeps five digits, e.g. 123456 is written as 23456.
    std::snprintf(digits, sizeof digits, "%05d", count % 100000);
    data.replace(63, 5, digits);
    for (const ServerRecord& r : s.servers) {
        std::string record(26, ' ');
        // The record is number, address and port: number 7 gives "0007", an address of up to 15
        // bytes starts at 4 with byte 19 left a space, and port 8080 gives "008080" at 20.
        std::snprintf(digits, sizeof digits, "%04d", r.number % 10000);
        record.replace(0, 4, digits);
        record.replace(4, std::min<std::size_t>(15, r.address.size()), r.address.substr(0, 15));
        std::snprintf(digits, sizeof digits, "%06d", r.port % 1000000);
        record.replace(20, 6, digits);
        data += record;
    }
    connection->send(makeReply(packet, data));
}

// ----------------------------------------------------------------- DataServer

DataServer::DataServer(int number) : m_number(number)
{
    m_pushMaker = [](const std::string&, const std::string& subject, long sequence) {
        // The default push is the subject up to its first space plus the sequence, e.g. "ABC DEF"
        // with sequence 3 gives "ABC 3".
        return subject.substr(0, subject.find(' ')) + " " + std::to_string(sequence);
    };
    // The push thread starts here and idles while the interval is 0.
    m_pushThread = std::thread([this] { pushLoop(); });
}

DataServer::~DataServer()
{
    {
        std::lock_guard guard(m_lock);
        // The flag is set under m_lock so the push loop cannot check it and then miss the notify.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_pushThread.join();
    // Readers are stopped here, while the DataServer members that onPacket and onClosed use still
    // exist.
    stop();
}

void DataServer::setHandler(const std::string& trId, TrHandler handler)
{
    std::lock_guard guard(m_lock);
    m_handlers[trId] = std::move(handler);
}

void DataServer::setPacketHandler(const std::string& trId, PacketHandler handler)
{
    std::lock_guard guard(m_lock);
    m_packetHandlers[trId] = std::move(handler);
}

void DataServer::setDefaultReply(std::string data)
{
    std::lock_guard guard(m_lock);
    m_defaultReply = std::move(data);
}

void DataServer::setAnnouncementAnswer(int resultCode, char svcType)
{
    std::lock_guard guard(m_lock);
    m_announceResult = resultCode;
    m_announceSvc = svcType;
}

void DataServer::setPushMaker(PushMaker maker)
{
    std::lock_guard guard(m_lock);
    m_pushMaker = std::move(maker);
}

void DataServer::setPushInterval(std::chrono::milliseconds interval)
{
    std::unique_lock lock(m_lock);
    m_interval = interval;
    // The notify wakes a loop idle at interval 0. A loop in a timed wait keeps its current wait
    // and sees the new interval afterwards.
    m_wake.notify_all();
    // A push the loop has begun is sent before this returns.
    m_wake.wait(lock, [this] { return !m_loopPushing; });
}

std::size_t DataServer::subscriptionCount()
{
    std::lock_guard guard(m_lock);
    // Dropped connections are left out even before onClosed removes their subscriptions.
    return static_cast<std::size_t>(std::count_if(m_subscriptions.begin(), m_subscriptions.end(),
                                                  [](const Subscription& s) { return !s.connection->dropped(); }));
}

void DataServer::onPacket(const ConnectionPtr& connection, Packet packet)
{
    const PacketView view(packet);
    // Packets on a muted connection are logged but never answered, and subscriptions on it are not
    // recorded.
    if (connection->muted()) {
        m_log.add(packet);
        return;
    }
    // Subscriptions are logged once they are in effect; everything else
    // before it is answered.
    const bool subscription = view.svcType() == SVC_SUBSCRIBE || view.svcType() == SVC_UNSUBSCRIBE;
    if (!subscription)
        m_log.add(packet);
    const std::string trId(view.trId());
    // TRN99102 gets the configured result and service type, whatever service type the request had.
    if (trId == "TRN99102") {
        int result;
        char svc;
        {
            std::lock_guard guard(m_lock);
            result = m_announceResult;
            svc = m_announceSvc;
        }
        Packet answer = makeReply(packet, {}, result, result == 0 ? "" : "ANNOUNCEMENT REFUSED");
        setSvcType(answer, svc);
        connection->send(answer);
        return;
    }
    switch (view.svcType()) {
    case SVC_SUBSCRIBE: {
        std::lock_guard guard(m_lock);
        m_subscriptions.push_back(
            {connection, Packet(packet.begin(), packet.begin() + hdr::RequestSize), trId, view.subjectText(), 0});
        m_log.add(packet);
        return;
    }
    case SVC_UNSUBSCRIBE: {
        std::lock_guard guard(m_lock);
        const std::string subject = view.subjectText();
        // Only the first matching subscription is removed, so a duplicate needs one unsubscribe
        // each.
        const auto it = std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                                     [&](const Subscription& s) { return s.trId == trId && s.subject == subject; });
        if (it != m_subscriptions.end())
            m_subscriptions.erase(it);
        m_log.add(packet);
        return;
    }
    case SVC_REQUEST: {
        PacketHandler packetHandler;
        {
            std::lock_guard guard(m_lock);
            const auto it = m_packetHandlers.find(trId);
            if (it != m_packetHandlers.end())
                packetHandler = it->second;
        }
        // The packet handler runs outside m_lock, so it may call this server's setters.
        if (packetHandler) {
            if (std::optional<Packet> reply = packetHandler(packet))
                connection->send(*reply);
            return;
        }
        std::string data;
        {
            std::lock_guard guard(m_lock);
            const auto it = m_handlers.find(trId);
            if (it != m_handlers.end())
                data = it->second(packet);
            else if (trId == "TRN99999")
                data.clear();
            else if (!m_defaultReply.empty())
                data = m_defaultReply;
            else
                data.assign(packet.begin() + hdr::RequestSize, packet.end());
        }
        connection->send(makeReply(packet, data));
        return;
    }
    // Other service types are logged and left unanswered.
    default:
        return;
    }
}

void DataServer::onClosed(const ConnectionPtr& connection)
{
    std::lock_guard guard(m_lock);
    // Every subscription of the closed connection is removed, not only the first.
    m_subscriptions.erase(std::remove_if(m_subscriptions.begin(), m_subscriptions.end(),
                                         [&](const Subscription& s) { return s.connection == connection; }),
                          m_subscriptions.end());
}

int DataServer::pushNow()
{
    std::vector<std::pair<ConnectionPtr, Packet>> out;
    {
        std::lock_guard guard(m_lock);
        for (Subscription& s : m_subscriptions) {
            // A skipped subscription's sequence is not advanced.
            if (s.connection->muted() || s.connection->dropped())
                continue;
            // The sequence is advanced before the maker runs, so the first push carries 1. A push
            // with empty data still uses up its number.
            const std::string data = m_pushMaker(s.trId, s.subject, ++s.sequence);
            if (data.empty())
                continue; // nothing to push now
            Packet push = blankPacket(hdr::RequestSize + data.size());
            // The subscription header is copied first, then its length, server number, service
            // type and subject flag are overwritten.
            std::copy(s.header.begin(), s.header.end(), push.begin());
            setDataLength(push, static_cast<int>(data.size()));
            setServerNo(push, m_number);
            setSvcType(push, SVC_PUSH);
            setSubjectFlag(push, 'N');
            std::copy(data.begin(), data.end(), push.begin() + hdr::RequestSize);
            out.emplace_back(s.connection, std::move(push));
        }
    }
    // Sends happen outside m_lock, so a slow peer cannot block onPacket or the setters. Only
    // successful sends are counted.
    int sent = 0;
    for (auto& [connection, push] : out)
        sent += connection->send(push) ? 1 : 0;
    return sent;
}

void DataServer::pushLoop()
{
    std::unique_lock lock(m_lock);
    while (!m_stopping) {
        if (m_interval.count() <= 0) {
            // Interval 0 waits with no time-out until a notify.
            m_wake.wait(lock);
            continue;
        }
        // The predicate ends the wait early only on stop. A notify from setPushInterval does not
        // cut a timed wait short.
        if (m_wake.wait_for(lock, m_interval, [this] { return m_stopping.load(); }))
            break;
        if (m_interval.count() <= 0)
            continue;   // set to 0 during the wait
        // The flag tells setPushInterval that a push is in flight while the lock is released.
        m_loopPushing = true;
        lock.unlock();
        pushNow();
        lock.lock();
        m_loopPushing = false;
        m_wake.notify_all();
    }
}

void DataServer::sendRaw(Bytes bytes)
{
    // The connection list is a snapshot, and failed sends are ignored.
    for (auto& c : connections())
        c->send(bytes);
}

void DataServer::sendDisconnectNotice()
{
    // The notice is a bare header with zero data length, this server's number and the control
    // service type.
    Packet notice = blankPacket(hdr::RequestSize);
    setDataLength(notice, 0);
    setServerNo(notice, m_number);
    setTrId(notice, "99999999");
    setSvcType(notice, SVC_CONTROL);
    for (auto& c : connections())
        c->send(notice);
}

void DataServer::muteConnections()
{
    // Only connections open now are muted. Later connections get a fresh Connection with m_muted
    // false.
    for (auto& c : connections())
        c->mute();
}

void DataServer::stopReadingConnections()
{
    for (auto& c : connections())
        c->pauseReading();
}

void DataServer::resumeReadingConnections()
{
    for (auto& c : connections())
        c->resumeReading();
}

} // namespace kivservers
