// The runtime folder's checks, the uid barrier of ports, and malformed
// frames from a raw socket.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glob.h>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include "helper_process.h"
#include "plat_protocol.h"
#include "platform/runtime.h"
#include "platform/window.h"
#include "test_env.h"

using namespace platform;
using namespace plattest;
using namespace std::chrono_literals;

namespace {

// Creates the folder under the test runtime folder and then sets its mode with chmod. mkdir's mode
// is narrowed by the umask, and a folder left from an earlier run keeps its old mode, which is why
// mkdir's result is ignored.
std::string makeFolder(const std::string& name, mode_t mode)
{
    const std::string path = kivtest::runtimeDir() + "/" + name;
    ::mkdir(path.c_str(), mode);
    ::chmod(path.c_str(), mode);
    return path;
}

// The listening socket of a helper's (only) port.
std::string portOf(pid_t pid)
{
    // The pattern matches "<pid>.<anything>.sock" in the p subfolder. The path stays empty unless
    // exactly one socket matches, so a helper with no port or with two ports makes the callers'
    // ASSERT_FALSE(port.empty()) fail.
    glob_t g{};
    const std::string pattern = kivtest::runtimeDir() + "/p/" + std::to_string(pid) + ".*.sock";
    std::string path;
    if (::glob(pattern.c_str(), 0, nullptr, &g) == 0 && g.gl_pathc == 1)
        path = g.gl_pathv[0];
    ::globfree(&g);
    return path;
}

int connectTo(const std::string& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address is zeroed first and at most sun_path minus one bytes are copied, so the path
    // always ends in a NUL; a longer path is cut.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // When connect fails the socket is closed and -1 is returned, so callers test for a negative
    // value.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A frame laid out as the wire carries it: 52 bytes, little-endian.
std::vector<unsigned char> frame(std::uint32_t magic, std::uint32_t len, std::uint8_t kind, std::uint8_t flags,
                                 std::int32_t target, std::uint32_t msg, std::int64_t w, std::int64_t l)
{
    // Offsets: magic 0, len 4, kind 8, flags 9, seq 12, target 16, msg 20, w 28, l 36. Bytes
    // 10–11, 24–27 and 44–51 stay zero; a reply carries its status at 24, as read at the end of
    // the raw-frame test. memcpy copies each value's bytes as the host holds them.
    std::vector<unsigned char> f(52, 0);
    auto put = [&](std::size_t off, const void* v, std::size_t n) { std::memcpy(f.data() + off, v, n); };
    put(0, &magic, 4);
    put(4, &len, 4);
    f[8] = kind;
    f[9] = flags;
    const std::uint32_t seq = 1;
    put(12, &seq, 4);
    put(16, &target, 4);
    put(20, &msg, 4);
    put(28, &w, 8);
    put(36, &l, 8);
    return f;
}

// True when the peer closes the connection within the time-out.
bool closedByPeer(int fd)
{
    pollfd p{fd, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        // Polls in 100 ms steps for up to 10 seconds. Data the peer sends is read and discarded,
        // and only a recv of zero or an error counts as closed, so a peer that answers but keeps
        // the connection open makes this return false.
        if (::poll(&p, 1, 100) > 0) {
            char buf[256];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return true;
        }
    }
    return false;
}

constexpr std::uint32_t kMagic = 0x314D504B;

} // namespace

TEST(RuntimeFolder, UnsafeFoldersAreRefusedByName)
{
    const std::string good = makeFolder("good", 0700);
    const std::string link = kivtest::runtimeDir() + "/link";
    ASSERT_EQ(::symlink(good.c_str(), link.c_str()), 0);
    const std::string file = kivtest::runtimeDir() + "/file";
    ASSERT_TRUE(std::ofstream(file) << "x");
    const std::string missing = kivtest::runtimeDir() + "/missing";
    // The symlink is refused even though its target is a valid 0700 folder. The 80-byte relative
    // name is over the 70-byte limit its cause names. The two "/kiv" paths fail at creation
    // because the parent is a file or does not exist.
    std::vector<std::pair<std::string, std::string>> refused = {
        {makeFolder("open", 0755), "다른 사용자가 읽거나 들어올 수 있는 폴더입니다 (권한 0755, 0700이어야 합니다)"},
        {makeFolder("group", 0750), "다른 사용자가 읽거나 들어올 수 있는 폴더입니다 (권한 0750, 0700이어야 합니다)"},
        {makeFolder("shared", 0770), "다른 사용자도 쓸 수 있는 폴더입니다 (권한 0770, 0700이어야 합니다)"},
        {makeFolder("everyone", 0777), "다른 사용자도 쓸 수 있는 폴더입니다 (권한 0777, 0700이어야 합니다)"},
        {makeFolder("readonly", 0500), "소유자에게 쓰기 권한이 없는 폴더입니다 (권한 0500, 0700이어야 합니다)"},
        {makeFolder("shut", 0600), "소유자에게 실행 권한이 없는 폴더입니다 (권한 0600, 0700이어야 합니다)"},
        {makeFolder("sticky", 01700), "특수 권한이 설정된 폴더입니다 (권한 1700, 0700이어야 합니다)"},
        {link, "폴더가 아니라 바로 가기 링크입니다"},
        {file, "폴더가 아닙니다"},
        {file + "/kiv", "폴더를 만들 수 없습니다 (경로 중간에 폴더가 아닌 것이 있습니다)"},
        {missing + "/kiv", "폴더를 만들 수 없습니다 (위 폴더가 없습니다)"},
        {std::string(80, 'x'), "폴더 경로가 70바이트보다 깁니다"},
    };
    // The owner's own rights bind every user but root: root opens a folder
    // it may not read and is refused for its mode.
    if (::getuid() == 0) {
        refused.emplace_back(makeFolder("bare", 0000),
                             "소유자에게 읽기, 쓰기, 실행 권한이 없는 폴더입니다 (권한 0000, 0700이어야 합니다)");
    } else {
        // Without root, a 0000 folder cannot be opened and "kiv" cannot be created inside a 0500
        // folder. Root is stopped by neither, so these two cases run only for other users.
        refused.emplace_back(makeFolder("bare", 0000), "폴더를 열 수 없습니다 (폴더를 읽을 권한이 없습니다)");
        refused.emplace_back(makeFolder("locked", 0500) + "/kiv",
                             "폴더를 만들 수 없습니다 (위 폴더에 쓰거나 들어갈 권한이 없습니다)");
    }
    // Every refused path must report an error whose message contains the path, whose folder field
    // equals the path and whose cause is exactly the expected text.
    for (const auto& [path, cause] : refused) {
        const RuntimeFolderCheck check = prepareRuntimeFolder(path);
        EXPECT_TRUE(check.error) << path;
        EXPECT_NE(check.message.find(path), std::string::npos) << check.message;
        EXPECT_EQ(check.folder, path);
        EXPECT_EQ(check.cause, cause);
    }
    EXPECT_FALSE(prepareRuntimeFolder(good).error);
    const std::string fresh = kivtest::runtimeDir() + "/fresh";
    // A missing folder whose parent exists is created. The stat below masks with 07777 so that a
    // setuid, setgid or sticky bit would also show, and requires exactly 0700.
    EXPECT_FALSE(prepareRuntimeFolder(fresh).error);
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    if (::getuid() == 0) {
        const std::string foreign = makeFolder("foreign", 0700);
        // Changing the owner needs root, hence the branch. The 0700 folder owned by uid 65534 is
        // refused for its owner alone.
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        const RuntimeFolderCheck check = prepareRuntimeFolder(foreign);
        EXPECT_TRUE(check.error);
        EXPECT_EQ(check.cause, "다른 사용자의 폴더입니다");
    }
    // runtimeStatus must still report no error after all the refused checks above.
    EXPECT_FALSE(runtimeStatus().error);
}

TEST(RuntimeFolderProcess, EightHelpersOnAFreshFolderShareOneSegment)
{
    // The folder does not exist yet, and all eight helpers are started on it at once through
    // KIV_RUNTIME_DIR.
    const std::string fresh = kivtest::runtimeDir() + "/shared8";
    std::vector<std::unique_ptr<HelperProcess>> helpers;
    for (int i = 0; i < 8; ++i)
        helpers.push_back(std::make_unique<HelperProcess>(
            std::vector<std::string>{"find-all", "Eight", "8", std::to_string(i)},
            std::vector<std::string>{"KIV_RUNTIME_DIR=" + fresh}));
    // Each helper must first print a line starting with READY. Only after all eight have done so
    // is each expected to print FOUND 8.
    for (auto& h : helpers)
        EXPECT_EQ(h->readLine().rfind("READY", 0), 0u);
    for (auto& h : helpers)
        EXPECT_EQ(h->readLine(), "FOUND 8");
}

TEST(WindowsProcess, MalformedFramesCloseOnlyTheirConnection)
{
    HelperProcess helper({"window", "Raw", "b"});
    const Handle b = helper.ready();
    ASSERT_NE(b, 0);
    const std::string port = portOf(helper.pid());
    ASSERT_FALSE(port.empty());

    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool thenClose;
    };
    // len says 10 and ten payload bytes follow (52 + 10 = 62), so the frame is refused for
    // carrying a payload on kAdd, not for a short read.
    std::vector<unsigned char> mismatched = frame(kMagic, 10, 1, 0, b, kAdd, 1, 2);
    mismatched.resize(62, 0);
    // Only 30 of the 52 header bytes go out before the test closes the socket, so the helper meets
    // end of stream in the middle of a frame.
    std::vector<unsigned char> truncated = frame(kMagic, 0, 1, 0, b, kAdd, 1, 2);
    truncated.resize(30);
    // Kind 1 is a send and kind 3 a reply, as the answer at the end shows; 2 carries a posted
    // message and 7 is no kind at all. The oversized len is 256 KiB plus one with no payload sent,
    // so it must be refused from the header alone.
    const std::vector<Case> cases = {
        {"too large a len", frame(kMagic, 256 * 1024 + 1, 1, 0, b, WM_COPYDATA, 0, 0), false},
        {"len for a message other than WM_COPYDATA", mismatched, false},
        {"unknown kind", frame(kMagic, 0, 7, 0, b, kAdd, 1, 2), false},
        {"a reply sent to a port", frame(kMagic, 0, 3, 0, b, kAdd, 1, 2), false},
        {"bad magic", frame(0x12345678, 0, 1, 0, b, kAdd, 1, 2), false},
        {"non-zero flags", frame(kMagic, 0, 1, 4, b, kAdd, 1, 2), false},
        {"a posted WM_COPYDATA", frame(kMagic, 0, 2, 0, b, WM_COPYDATA, 0, 0), false},
        {"a truncated frame, then close", truncated, true},
    };
    for (const Case& c : cases) {
        const int fd = connectTo(port);
        ASSERT_GE(fd, 0) << c.what;
        // MSG_NOSIGNAL keeps a send to a peer that has already closed from raising SIGPIPE in the
        // test process.
        ASSERT_EQ(::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
        if (c.thenClose)
            ::close(fd);
        else
            EXPECT_TRUE(closedByPeer(fd)) << c.what;
        if (!c.thenClose)
            ::close(fd);
        // After every bad connection, a normal sendMessage must still return 40 + 2 = 42, showing
        // that only the raw connection was dropped.
        EXPECT_EQ(sendMessage(b, kAdd, 40, 2), 42) << "still serving after " << c.what;
    }

    // A well-formed raw send to an unknown handle is answered, not dropped.
    const int fd = connectTo(port);
    // Target 12345 is no window of the helper. The reply must be a full 52-byte frame of kind 3
    // whose 32-bit status at offset 24 is InvalidWindow.
    const auto good = frame(kMagic, 0, 1, 0, 12345, kAdd, 1, 2);
    ASSERT_EQ(::send(fd, good.data(), good.size(), MSG_NOSIGNAL), 52);
    unsigned char reply[52];
    ASSERT_EQ(::recv(fd, reply, sizeof reply, MSG_WAITALL), 52);
    EXPECT_EQ(reply[8], 3);
    std::uint32_t status = 0;
    std::memcpy(&status, reply + 24, 4);
    EXPECT_EQ(status, static_cast<std::uint32_t>(SendStatus::InvalidWindow));
    ::close(fd);
}

TEST(WindowsProcess, PeersOfAnotherUserAreRefused)
{
    // setresuid to another user needs root, so the test is skipped otherwise.
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    HelperProcess helper({"window", "Uid", "b"});
    const Handle b = helper.ready();
    ASSERT_NE(b, 0);
    const std::string port = portOf(helper.pid());
    ASSERT_FALSE(port.empty());
    // Open the folder up so that only the uid check stands in the way.
    const std::string rt = kivtest::runtimeDir();
    ::chmod(rt.c_str(), 0755);
    ::chmod((rt + "/p").c_str(), 0755);
    ::chmod(port.c_str(), 0777);
    // The request is built before fork, so the child only has to connect, send and read.
    const auto request = frame(kMagic, 0, 1, 0, b, kAdd, 1, 2);
    const pid_t child = ::fork();
    if (child == 0) {
        // Group ids are dropped before user ids, because after setresuid the child could no longer
        // change its groups; exit code 3 marks that failure.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(3);
        const int fd = connectTo(port);
        if (fd < 0)
            ::_exit(2);
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        unsigned char reply[52];
        // MSG_WAITALL waits for a whole 52-byte reply, and a close by the helper ends it early.
        // The child therefore exits 0 when refused and 1 when answered.
        const ssize_t n = ::recv(fd, reply, sizeof reply, MSG_WAITALL);
        ::_exit(n == 52 ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(rt.c_str(), 0700);
    ::chmod((rt + "/p").c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: could not connect, 3: could not change user";
    // The helper still answers its own user: 1 + 2 = 3.
    EXPECT_EQ(sendMessage(b, kAdd, 1, 2), 3);
}
