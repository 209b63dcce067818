/*
 * Answers the version service's requests under one mutex: answer takes the lock, builds the reply
 * in answerLocked from the served files, the cut rules and the list form, then sends any relogin
 * packet outside the lock through the server that install recorded. Files come from serveFolder,
 * which replaces the whole list, or from addFile, and tests change them with editFile. cutAt,
 * setListForm and clearCuts steer the failures. Replies kept by a Hold cut wait in m_held until
 * releaseHeld sends them, also outside the lock, so relogin packets and held replies reach a
 * connection only after install.
 */
#include "VersionServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "platform/text.h"

namespace kivservers {

namespace {

// Reads the field of `width` bytes that starts `at` bytes past the request head, cut short when
// the packet ends inside it; a packet that ends before the field yields an empty string.
std::string Field(const Packet& request, std::size_t at, std::size_t width)
{
    const std::size_t start = comproc::hdr::RequestSize + at;
    if (request.size() < start)
        return {};
    const std::size_t n = std::min(width, request.size() - start);
    return platform::text::trimField(std::string_view(reinterpret_cast<const char*>(request.data()) + start, n));
}

// Five zero-padded digits, e.g. 42 as "00042"; callers keep n below 100000 so the head stays five
// characters.
std::string Digits5(std::size_t n)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%05zu", n);
    return buf;
}

std::string DateOf(const std::filesystem::path& file)
{
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(file, ec);
    // Whole seconds since the file clock's epoch, which the standard leaves unspecified, so the
    // value only orders files by time.
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count());
}

} // namespace

bool VersionServer::serveFolder(const std::filesystem::path& folder, std::string& error)
{
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            found.push_back(it->path());
    // Any error, including one from is_regular_file, ends the walk and fails without touching the
    // files already served.
    if (ec) {
        error = "cannot read " + folder.string() + ": " + ec.message();
        return false;
    }
    // Sorting before numbering makes ids follow full path order, so "a/x" gets 1 before "b/y" gets
    // 2.
    std::sort(found.begin(), found.end());
    std::lock_guard guard(m_lock);
    m_files.clear();
    int id = 1;
    for (const auto& path : found) {
        File file;
        file.id = id++;
        file.name = path.filename().string();
        const auto relative = path.parent_path().lexically_relative(folder);
        // A file directly in the folder gets an empty path, because lexically_relative yields ".".
        file.path = relative == "." ? std::string() : relative.string();
        file.date = DateOf(path);
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened is served with no bytes.
        file.bytes.assign(std::istreambuf_iterator<char>(in), {});
        m_files.push_back(std::move(file));
    }
    return true;
}

void VersionServer::addFile(File file)
{
    std::lock_guard guard(m_lock);
    // The id is stored as given; answerLocked uses the first file with a matching id.
    m_files.push_back(std::move(file));
}

void VersionServer::editFile(int id, const std::function<void(File&)>& edit)
{
    // edit runs under the non-recursive lock, so it must not call back into this server; an
    // unknown id runs nothing.
    std::lock_guard guard(m_lock);
    for (File& file : m_files)
        if (file.id == id)
            edit(file);
}

void VersionServer::setChunkSize(std::size_t size)
{
    std::lock_guard guard(m_lock);
    // The 1..60000 range keeps offset / m_chunkSize from dividing by zero and keeps every length
    // head, even LongChunk's size + 10, at five digits.
    m_chunkSize = std::clamp<std::size_t>(size, 1, 60000);
}

void VersionServer::cutAt(int id, int chunk, Cut how)
{
    std::lock_guard guard(m_lock);
    m_cuts.push_back({id, chunk, how});
}

void VersionServer::clearCuts()
{
    std::lock_guard guard(m_lock);
    m_cuts.clear();
    // Also restores the list form; replies already held stay held.
    m_listForm = ListForm::Separated;
}

void VersionServer::setListForm(ListForm form)
{
    std::lock_guard guard(m_lock);
    m_listForm = form;
}

bool VersionServer::releaseHeld()
{
    std::vector<Packet> held;
    DataServer* server = nullptr;
    {
        std::lock_guard guard(m_lock);
        held.swap(m_held);
        server = m_server;
    }
    // Without an installed server the held replies are dropped, yet true is still returned.
    if (server)
        for (const Packet& reply : held)
            server->sendRaw(reply);
    return !held.empty();
}

std::size_t VersionServer::heldReplies()
{
    std::lock_guard guard(m_lock);
    return m_held.size();
}

int VersionServer::chunksServed()
{
    std::lock_guard guard(m_lock);
    return m_chunksServed;
}

int VersionServer::listsServed()
{
    std::lock_guard guard(m_lock);
    return m_listsServed;
}

std::optional<Packet> VersionServer::answer(const Packet& request)
{
    bool relogin = false;
    std::optional<Packet> reply;
    DataServer* server = nullptr;
    {
        std::lock_guard guard(m_lock);
        reply = answerLocked(request, relogin);
        server = m_server;
    }
    // Sent before the reply is handed back, so the relogin packet goes out before the chunk it
    // accompanies.
    if (relogin && server) {
        // A service the communication process does not know: it takes the
        // line for broken and logs its servers above 201 in again.
        Packet odd = comproc::blankPacket(comproc::hdr::RequestSize);
        comproc::setDataLength(odd, 0);
        comproc::setServerNo(odd, 201);
        comproc::setTrId(odd, "TRN99801");
        comproc::setSvcType(odd, '8');
        server->sendRaw(odd);
    }
    return reply;
}

std::optional<Packet> VersionServer::answerLocked(const Packet& request, bool& relogin)
{
    const comproc::PacketView view(request);
    // The list request names no file (the client's ClientUse stays with
    // the communication process).
    if (Field(request, 31, 64).empty()) {
        ++m_listsServed;
        std::string text;
        for (const File& f : m_files) {
            // A non-negative announcedSize replaces the real size in the list only; the chunks
            // still carry the real bytes.
            const long long size = f.announcedSize >= 0 ? f.announcedSize : static_cast<long long>(f.bytes.size());
            for (const std::string& value : {std::to_string(f.id), f.name, f.path, f.base, f.type, f.sect, f.ver,
                                             f.date, std::to_string(size)})
                text += platform::text::utf8ToCp949(value) + "|";
        }
        if (m_listForm == ListForm::NoFinalSeparator && !text.empty())
            text.pop_back();
        // Short sends three bytes, less than the 6-byte head; the head counts the converted bytes
        // modulo 100000.
        Packet reply = makeReply(request, m_listForm == ListForm::Short
                                              ? std::string("000")
                                              : Digits5(text.size() % 100000) + " " + text);
        comproc::setSubject(reply, "");
        return reply;
    }
    // atoi gives 0 for a field without digits, and serveFolder numbers files from 1, so such a
    // request finds only a file added with id 0.
    const int id = std::atoi(Field(request, 26, 4).c_str());
    const auto file = std::find_if(m_files.begin(), m_files.end(), [&](const File& f) { return f.id == id; });
    if (file == m_files.end()) {
        Packet reply = makeReply(request, {}, 9001, "NO SUCH FILE");
        comproc::setSubject(reply, "");
        return reply;
    }
    // The Subject carries the continuation key; an empty or negative one starts at 0. With chunks
    // of 4096, offset 8192 is chunk 2.
    const std::size_t offset = static_cast<std::size_t>(std::max(0, std::atoi(view.subjectText().c_str())));
    const int chunk = static_cast<int>(offset / m_chunkSize);
    ++m_chunksServed;
    bool hold = false;
    for (const CutRule& cut : m_cuts) {
        // A rule applies on its own chunk, and an Endless rule also on every later chunk.
        if (cut.id != id || !(cut.chunk == chunk || (cut.how == Cut::Endless && cut.chunk < chunk)))
            continue;
        // The first matching Silent, Error, LongChunk, Short or Endless rule returns at once; Hold
        // and Relogin only mark and let later rules run. The chunk was already counted either way.
        switch (cut.how) {
        case Cut::Silent:
            return std::nullopt;
        case Cut::Error: {
            Packet reply = makeReply(request, {}, 9002, "TRANSFER FAILED");
            comproc::setSubject(reply, "");
            return reply;
        }
        case Cut::LongChunk: {
            // A chunk announcing more bytes than it carries.
            Packet reply = makeReply(request, Digits5(m_chunkSize + 10) + " " + file->bytes.substr(offset, 4));
            comproc::setSubject(reply, std::to_string(offset + m_chunkSize));
            return reply;
        }
        case Cut::Short: {
            Packet reply = makeReply(request, "12");
            comproc::setSubject(reply, "");
            return reply;
        }
        case Cut::Endless: {
            // Whole chunks, and always a further key.
            Packet reply = makeReply(request, Digits5(m_chunkSize) + " " + std::string(m_chunkSize, 'E'));
            comproc::setSubject(reply, std::to_string(offset + m_chunkSize));
            return reply;
        }
        case Cut::Hold:
            hold = true;
            break;
        case Cut::Relogin:
            relogin = true;
            break;
        }
    }
    const std::string part = offset < file->bytes.size() ? file->bytes.substr(offset, m_chunkSize) : std::string();
    Packet reply = makeReply(request, Digits5(part.size()) + " " + part);
    const std::size_t next = offset + part.size();
    // An empty Subject ends the file: a 10000-byte file in 4096-byte chunks is read at 0, 4096 and
    // 8192, and the last part of 1808 bytes reaches 10000.
    comproc::setSubject(reply, next < file->bytes.size() ? std::to_string(next) : std::string());
    if (hold) {
        // The held reply is already built with its key, so releasing it later sends exactly what
        // would have gone now.
        m_held.push_back(std::move(reply));
        return std::nullopt;
    }
    return reply;
}

void VersionServer::install(DataServer& server)
{
    {
        std::lock_guard guard(m_lock);
        // Set under the lock because answer and releaseHeld read m_server from other threads.
        m_server = &server;
    }
    // The handler keeps `this`, so this object must outlive the server's use of it.
    server.setPacketHandler("TRN99801", [this](const Packet& request) { return answer(request); });
}

} // namespace kivservers
