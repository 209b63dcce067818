#pragma once
// The stand-in version server (server 201): answers TRN99801 with the list
// of the installation's files and, chunk by chunk, with their bytes, from a
// folder of the caller's choosing. Tests can make it misbehave: cut a
// transfer short (a failed reply, no reply at all, a reply shorter than its
// head, or a chunk announcing more bytes than it carries), send a file that
// never ends, hold a reply back until released, make the communication
// process log in again in the middle of a transfer, send the list short or
// without its final separator, and announce any name or folder for a file.
//
// Requests (96 bytes): GroupID (4) at 0, user (20) at 5, "0" (list) or the
// file id as 4 digits at 26, the file name (64) at 31, separators at 4, 25,
// 30 and 95; a request without a file name asks for the list. The reply's
// Subject carries the continuation key (the offset of the next chunk), an
// empty Subject ends the file.
// List reply: 6 bytes (the text's length as 5 digits and a blank), then the
// fields file_id|file_name|file_path|file_base|file_type|file_sect|
// file_ver|file_date|file_size| of each file. Chunk reply: the length n as
// 5 digits, a blank, n bytes.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "StandIn.h"

namespace kivservers {

class VersionServer {
public:
    struct File {
        int id = 0;
        std::string name; // UTF-8; sent in code page 949
        std::string path; // folder below the installation folder
        std::string base;
        std::string type; // "R..." needs a restart
        std::string sect;
        std::string ver;
        std::string date;
        std::string bytes;
        long long announcedSize = -1; // the size in the list; -1: the real one
    };
    // What goes wrong at a chunk:
    //   Error      a failed reply;
    //   Silent     no reply ever (a stalled server);
    //   LongChunk  a chunk announcing more bytes than it carries;
    //   Short      a reply shorter than the chunk's 6-byte head;
    //   Endless    from this chunk on the file never ends: every reply
    //              carries bytes and a further continuation key;
    //   Hold       the reply is kept until releaseHeld();
    //   Relogin    before the reply, a packet of an unknown service, on which
    //              the communication process logs its market-data servers in
    //              again (its clients see a login status in mid-transfer).
    enum class Cut { Error, Silent, LongChunk, Short, Endless, Hold, Relogin };
    // How the list reply is sent: as the firm's server does (every field
    // ended by "|"), without the "|" after the last field, or shorter than
    // its 6-byte head.
    enum class ListForm { Separated, NoFinalSeparator, Short };

    // Serves every regular file under the folder (a sub-folder becomes the
    // file's path), ids from 1 in path order, dated by their last change.
    bool serveFolder(const std::filesystem::path& folder, std::string& error);
    void addFile(File file);
    // Changes a served file (by id) under the lock.
    void editFile(int id, const std::function<void(File&)>& edit);
    void setChunkSize(std::size_t size);
    // The transfer of file `id` goes wrong at chunk number `chunk` (from 0).
    void cutAt(int id, int chunk, Cut how);
    void clearCuts();
    void setListForm(ListForm form);
    // Sends the replies kept by Hold; true when there were any.
    bool releaseHeld();
    // Replies kept by Hold and not released yet.
    std::size_t heldReplies();

    // The reply to a request packet; nothing for a request left unanswered.
    std::optional<Packet> answer(const Packet& request);
    // Answers TRN99801 on that server (which also carries the packets of
    // Relogin and the replies of Hold).
    void install(DataServer& server);

    // Chunk requests answered so far, and list requests.
    int chunksServed();
    int listsServed();

private:
    // The reply under the lock; `relogin` asks for the packet of Relogin.
    std::optional<Packet> answerLocked(const Packet& request, bool& relogin);

    struct CutRule {
        int id;
        int chunk;
        Cut how;
    };
    std::mutex m_lock;
    std::vector<File> m_files;
    std::vector<CutRule> m_cuts;
    std::vector<Packet> m_held;
    DataServer* m_server = nullptr;
    ListForm m_listForm = ListForm::Separated;
    std::size_t m_chunkSize = 4096;
    int m_chunksServed = 0;
    int m_listsServed = 0;
};

} // namespace kivservers
