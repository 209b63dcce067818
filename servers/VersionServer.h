#pragma once
// The stand-in version server (server 201): answers TRN99801 with the list
// of the installation's files and, chunk by chunk, with their bytes, from a
// folder of the caller's choosing. Tests can make it misbehave: cut a
// transfer short (a failed reply, no reply at all, or a chunk announcing
// more bytes than it carries) and announce any name or folder for a file.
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
    enum class Cut { Error, Silent, LongChunk };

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

    // The reply to a request packet; nothing for a request left unanswered.
    std::optional<Packet> answer(const Packet& request);
    void install(DataServer& server);

    // Chunk requests answered so far.
    int chunksServed();

private:
    struct CutRule {
        int id;
        int chunk;
        Cut how;
    };
    std::mutex m_lock;
    std::vector<File> m_files;
    std::vector<CutRule> m_cuts;
    std::size_t m_chunkSize = 4096;
    int m_chunksServed = 0;
};

} // namespace kivservers
