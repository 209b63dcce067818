#pragma once
// A folder on a full disk, for the tests of what the programs do when a save
// finds no room.
//
// Where the test may mount a file system (root with CAP_SYS_ADMIN), the
// folder becomes a small tmpfs holding a copy of its files and filled to the
// last page, so that every write into it fails with ENOSPC from the kernel.
// The mount is made in a mount namespace of the calling thread's own, which
// the rest of the machine does not see and which goes with the process; the
// folder's own files are untouched under it and come back when it goes.
// Elsewhere the platform's file savers are told to fail every write of a
// file in the folder with ENOSPC, as the kernel would.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/testing.h"

namespace kivtest {

class FullDisk {
public:
    explicit FullDisk(const std::filesystem::path& folder) : folder_(std::filesystem::absolute(folder))
    {
        real_ = mountFull();
        if (!real_) {
            const std::filesystem::path full = folder_;
            platform::testing::setFileWriteHook([full](const std::filesystem::path& file, std::size_t) {
                std::error_code ec;
                return std::filesystem::equivalent(std::filesystem::absolute(file).parent_path(), full, ec) ? ENOSPC
                                                                                                            : 0;
            });
        }
    }
    ~FullDisk()
    {
        if (real_)
            ::umount2(folder_.c_str(), MNT_DETACH);
        else
            platform::testing::setFileWriteHook({});
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // True when the folder is a real full file system.
    bool real() const { return real_; }

private:
    static bool privateMounts()
    {
        thread_local const bool done = ::unshare(CLONE_NEWNS) == 0 &&
                                       ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return done;
    }

    bool mountFull()
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (!fs::is_directory(folder_, ec) || !privateMounts())
            return false;
        // The folder's files, copied aside to be copied into the new file
        // system.
        char stash[] = "/tmp/kivfull-XXXXXX";
        if (::mkdtemp(stash) == nullptr)
            return false;
        fs::copy(folder_, stash, fs::copy_options::recursive, ec);
        std::uintmax_t bytes = 0;
        for (auto it = fs::recursive_directory_iterator(stash, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file())
                bytes += it->file_size() + 4096;
        const std::string options = "size=" + std::to_string(bytes + (1 << 20));
        bool mounted = !ec && ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (mounted) {
            fs::copy(stash, folder_, fs::copy_options::recursive, ec);
            mounted = !ec && fill();
            if (!mounted)
                ::umount2(folder_.c_str(), MNT_DETACH);
        }
        fs::remove_all(stash, ec);
        return mounted;
    }

    // Writes a hidden file until the file system has no page left.
    bool fill() const
    {
        std::FILE* f = std::fopen((folder_ / ".full").c_str(), "wb");
        if (f == nullptr)
            return false;
        std::setvbuf(f, nullptr, _IONBF, 0);
        static const char block[4096] = {};
        while (std::fwrite(block, 1, sizeof block, f) == sizeof block) {
        }
        const bool full = errno == ENOSPC;
        std::fclose(f);
        return full;
    }

    std::filesystem::path folder_;
    bool real_ = false;
};

} // namespace kivtest
