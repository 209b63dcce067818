// Runtime folder, shared segment, process keys and the table lock.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include <pthread.h>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/runtime.h"
#include "platform/testing.h"
#include "segment.h"

namespace platform {

namespace {

// Maps each errc value to its message; a value outside the enum gets the fallback text.
class PlatformCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "platform"; }
    std::string message(int c) const override
    {
        switch (static_cast<errc>(c)) {
        case errc::TypeMismatch: return "a named object of another type has this name";
        case errc::TooManyHolders: return "too many processes hold this object";
        case errc::NotFound: return "no such object or window";
        case errc::TableFull: return "the shared table is full";
        case errc::InvalidName: return "invalid name";
        case errc::RuntimeFolder: return "the runtime folder is unusable";
        case errc::NotOwner: return "not the owner";
        case errc::SystemError: return "system call failed";
        }
        return "unknown platform error";
    }
};

constexpr std::size_t kMaxFolderBytes = 70;
// The magic is compared and copied over all 16 bytes, so the zero padding after the text is part
// of it.
constexpr char kMagic[16] = "KIV-SEGMENT";

} // namespace

const std::error_category& platformCategory() noexcept
{
    static const PlatformCategory category;
    return category;
}

// The public form refuses zombies and dead, unreaped processes: such a key counts as not alive.
std::optional<std::uint64_t> processStartTime(pid_t pid) { return detail::readStartTime(pid, false); }

// The start time (field 22 of /proc/<pid>/stat) together with the pid identifies one process. A
// reused pid has a different start time.
std::optional<std::uint64_t> detail::readStartTime(pid_t pid, bool acceptZombie)
{
    if (pid <= 0)
        return std::nullopt;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buf[1024];
    // One read of at most 1023 bytes, leaving room for the NUL. A line cut short before field 22
    // yields nullopt from the loop's end.
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return std::nullopt;
    buf[n] = '\0';
    // The command name may hold blanks and parentheses: count fields after
    // the last ')'. Field 3 is the state, field 22 the start time.
    const char* p = std::strrchr(buf, ')');
    if (!p)
        return std::nullopt;
    ++p;
    // Counting starts at 2 because the pid and the parenthesised command are fields 1 and 2, and p
    // now points just past the command.
    int field = 2;
    const char* state = nullptr;
    while (*p) {
        while (*p == ' ')
            ++p;
        if (!*p)
            break;
        ++field;
        if (field == 3)
            state = p;
        if (field == 22) {
            // For example, state 'Z' makes the key dead unless acceptZombie is set. The state
            // pointer is kept from field 3 because the check can only happen once field 22 is
            // reached.
            if (!acceptZombie && state && (*state == 'Z' || *state == 'X'))
                return std::nullopt;
            char* end = nullptr;
            const unsigned long long v = std::strtoull(p, &end, 10);
            if (end == p)
                return std::nullopt;
            return v;
        }
        while (*p && *p != ' ')
            ++p;
    }
    return std::nullopt;
}

namespace {

// This process's key, read once and again after a fork (getpid is a system
// call, and the same-thread send path must not pay one).
std::atomic<pid_t> cachedPid{0};
std::atomic<std::uint64_t> cachedStart{0};

void forgetKey() { cachedPid.store(0); }

} // namespace

ProcessKey selfKey()
{
    // This acquire pairs with the release store of the pid below, so a thread that sees the pid
    // also sees the start time stored before it.
    pid_t pid = cachedPid.load(std::memory_order_acquire);
    if (pid == 0) {
        // The child handler of pthread_atfork resets the cached pid to 0, so a forked child reads
        // its own pid and start time on its first call. The static makes the registration happen
        // once per process.
        static const bool registered = [] { return ::pthread_atfork(nullptr, nullptr, forgetKey) == 0; }();
        (void)registered;
        pid = ::getpid();
        // When /proc cannot be read the start is 0. isAlive still matches this process, because it
        // compares against selfKey before reading /proc.
        cachedStart.store(processStartTime(pid).value_or(0));
        cachedPid.store(pid, std::memory_order_release);
    }
    return {pid, cachedStart.load()};
}

bool isAlive(const ProcessKey& key)
{
    if (key.pid <= 0)
        return false;
    if (key == selfKey())
        return true;
    const auto start = processStartTime(key.pid);
    // A pid now used by a newer process has another start time and counts as dead.
    return start && *start == key.start;
}

std::string runtimeFolderPath()
{
    // A non-empty KIV_RUNTIME_DIR is used as it stands; otherwise the folder is the "kiv" folder
    // under XDG_RUNTIME_DIR; otherwise a per-uid folder in /tmp, for example /tmp/kiv-1000.
    if (const char* dir = std::getenv("KIV_RUNTIME_DIR"); dir && *dir)
        return dir;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        return std::string(xdg) + "/kiv";
    return "/tmp/kiv-" + std::to_string(::getuid());
}

namespace {

// A system error in the user's words, for the cause of a refused folder:
// the words a failed save or read of a file gives.
std::string systemCause(int error, file::Access access)
{
    return file::causeText(std::error_code(error, std::system_category()), access);
}

std::string modeText(mode_t mode)
{
    char text[8];
    // Only the permission and special bits are kept. For example, a directory mode of 040750
    // prints as "0750".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Why a folder could not be made, from the folder above's side: the words a
// file's save gives speak of the file, not of the folder above it.
std::string makeFolderCause(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return "위 폴더에 쓰거나 들어갈 권한이 없습니다";
    case ENOENT: return "위 폴더가 없습니다";
    case ENOTDIR: return "경로 중간에 폴더가 아닌 것이 있습니다";
    default: return systemCause(error, file::Access::Write);
    }
}

// What is wrong with a folder's mode other than 0700, the worst first: what
// other users (the group's included) may do, then what the owner may not,
// then the special bits.
std::string modeCause(mode_t mode)
{
    // 0022 catches write access for group or others; 0055 catches read or search access for group
    // or others. Mode 0500 reaches the owner check and lists only the write word as missing. Mode
    // 01700 passes all three, so the special bits are the remaining difference.
    if (mode & 0022)
        return "다른 사용자도 쓸 수 있는 폴더입니다";
    if (mode & 0055)
        return "다른 사용자가 읽거나 들어올 수 있는 폴더입니다";
    if ((mode & 0700) != 0700) {
        std::string missing;
        for (const auto& [bit, word] : {std::pair{0400u, "읽기"}, std::pair{0200u, "쓰기"}, std::pair{0100u, "실행"}})
            if (!(mode & bit))
                missing += (missing.empty() ? "" : ", ") + std::string(word);
        return "소유자에게 " + missing + " 권한이 없는 폴더입니다";
    }
    return "특수 권한이 설정된 폴더입니다";
}

} // namespace

// Checks run in a fixed order and the first failure is returned, with an English message for the
// log and a cause for the user. A default-constructed result means the folder is usable.
RuntimeFolderCheck prepareRuntimeFolder(const std::string& path)
{
    auto refuse = [&](const std::string& why, const std::string& cause) {
        return RuntimeFolderCheck{make_error_code(errc::RuntimeFolder), "runtime folder " + path + " refused: " + why,
                                  path, cause};
    };
    if (path.empty())
        return refuse("empty path", "폴더 이름이 비어 있습니다");
    if (path.size() > kMaxFolderBytes)
        return refuse("longer than " + std::to_string(kMaxFolderBytes) + " bytes",
                      "폴더 경로가 " + std::to_string(kMaxFolderBytes) + "바이트보다 깁니다");
    // EEXIST falls through, so a path that already exists, of whatever kind, is examined by the
    // checks below.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        return refuse(std::string("cannot create it: ") + std::strerror(error),
                      "폴더를 만들 수 없습니다 (" + makeFolderCause(error) + ")");
    }
    // O_NOFOLLOW makes a symlink fail with ELOOP, and O_DIRECTORY makes a non-directory fail with
    // ENOTDIR. The descriptor is used for fstat, so the checks apply to the object that was
    // opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP || error == ENOTDIR) {
            // Which of the two the path is, as the box names it.
            struct stat link {};
            if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
                return refuse("a symlink", "폴더가 아니라 바로 가기 링크입니다");
            return refuse("not a directory", "폴더가 아닙니다");
        }
        return refuse(std::string("cannot open it: ") + std::strerror(error),
                      "폴더를 열 수 없습니다 (" +
                          (error == EACCES || error == EPERM ? std::string("폴더를 읽을 권한이 없습니다")
                                                             : systemCause(error, file::Access::Read)) +
                          ")");
    }
    struct stat st {};
    const int rc = ::fstat(fd, &st);
    // errno is saved before close, which could change it.
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        return refuse(std::string("cannot stat it: ") + std::strerror(error),
                      "폴더의 정보를 읽을 수 없습니다 (" + systemCause(error, file::Access::Read) + ")");
    if (!S_ISDIR(st.st_mode))
        return refuse("not a directory", "폴더가 아닙니다");
    // The folder must belong to this user and have exactly mode 0700. For example, 0755 is refused
    // as "mode is 0755, not 0700".
    if (st.st_uid != ::getuid())
        return refuse("owned by another user", "다른 사용자의 폴더입니다");
    if ((st.st_mode & 07777) != 0700)
        return refuse("mode is " + modeText(st.st_mode) + ", not 0700",
                      modeCause(st.st_mode & 07777) + " (권한 " + modeText(st.st_mode) + ", 0700이어야 합니다)");
    return {};
}

namespace detail {

namespace {

// The result of opening the runtime once: the folder check, the folder path, and the mapped
// segment, which is null whenever status holds an error.
struct RuntimeState {
    RuntimeFolderCheck status;
    std::string dir;
    Segment* segment = nullptr;
};

// Raw futex call on a word inside the shared file mapping. The plain (non-_PRIVATE) operations are
// used, which work across processes mapping the same file.
int futexCall(std::atomic<std::uint32_t>& word, int op, std::uint32_t val, const timespec* ts)
{
    return static_cast<int>(::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), op, val, ts,
                                      nullptr, 0));
}

// Makes a sub-folder of the runtime folder, or accepts the one there when it
// is a folder of this user; otherwise the cause, in the user's words.
std::optional<std::string> makeSubfolder(const std::string& path)
{
    // An existing entry is accepted only if lstat shows a directory owned by this user, so a
    // symlink is rejected. Its mode is not checked.
    if (::mkdir(path.c_str(), 0700) == 0)
        return std::nullopt;
    if (errno != EEXIST)
        return "폴더 안에 하위 폴더를 만들 수 없습니다 (" + makeFolderCause(errno) + ")";
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
        return std::nullopt;
    return std::string("폴더 안의 하위 폴더 자리에 이 사용자의 폴더가 아닌 것이 있습니다");
}

void initialiseSegment(Segment* s)
{
    // Zeroing leaves every row free (state 0). The table lock is process-shared and robust, so a
    // holder that dies hands the next locker EOWNERDEAD instead of a lock held forever.
    std::memset(static_cast<void*>(s), 0, sizeof(Segment));
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&s->header.tableLock, &attr);
    pthread_mutexattr_destroy(&attr);
    s->header.version = kLayoutVersion;
    s->header.bytes = sizeof(Segment);
    s->header.nextHandle.store(kFirstHandle);
    s->header.nextObjectId = 1;
    // The magic goes last: a process that finds it finds a whole segment.
    std::memcpy(s->header.magic, kMagic, sizeof kMagic);
}

// Parses "<pid>.<start>.<n>.sock" into its process key.
bool parseSocketName(const char* name, ProcessKey& key)
{
    // For example, "1234.56789.3.sock" gives pid 1234 and start 56789. Whatever follows the second
    // dot is not checked.
    char* end = nullptr;
    const long pid = std::strtol(name, &end, 10);
    if (end == name || *end != '.' || pid <= 0)
        return false;
    const char* p = end + 1;
    const unsigned long long start = std::strtoull(p, &end, 10);
    if (end == p || *end != '.')
        return false;
    key = {static_cast<pid_t>(pid), start};
    return true;
}

// A process's first use of the folder: every dead row goes, and every file
// in p/ and m/ that no live process or row accounts for is unlinked.
void sweepAll(Segment* s, const std::string& dir)
{
    TableLock lock(s);
    for (int i = 0; i < kWindowRows; ++i) {
        WindowRow& w = s->windows[i];
        // The owner is dead here, so the row's socket file is unlinked along with the row.
        if (w.state.load() != 0 && !isAlive({w.pid, w.pidStart}))
            clearWindowRow(s, i, true);
    }
    for (int i = 0; i < kObjectRows; ++i)
        if (s->objects[i].state.load() != 0)
            sweepObjectRow(s, i);

    // Sockets are bound before their row is published: keep every socket of
    // a live process, whether its row exists yet or not.
    if (DIR* d = ::opendir((dir + "/p").c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            ProcessKey key;
            // Names that do not parse are unlinked as well.
            if (!parseSocketName(e->d_name, key) || !isAlive(key))
                ::unlinkat(::dirfd(d), e->d_name, 0);
        }
        ::closedir(d);
    }
    // Mapping files are made under the table lock together with their row.
    if (DIR* d = ::opendir((dir + "/m").c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            char* end = nullptr;
            // A file is kept only when its name is a number followed by exactly ".map" and a
            // published Mapping row has that id. For example, "17.map" stays while such a row has
            // id 17.
            const unsigned long long id = std::strtoull(e->d_name, &end, 10);
            bool named = false;
            if (end != e->d_name && std::strcmp(end, ".map") == 0) {
                for (int i = 0; i < kObjectRows && !named; ++i) {
                    const ObjectRow& o = s->objects[i];
                    named = o.state.load() != 0 && o.type == ObjectType::Mapping && o.id == id;
                }
            }
            if (!named)
                ::unlinkat(::dirfd(d), e->d_name, 0);
        }
        ::closedir(d);
    }
}

// Checks the folder and its p/ and m/ sub-folders, opens and sizes the segment file, maps it,
// initialises it if needed, then sweeps. Each failure returns a status with the segment left null.
RuntimeState openRuntime()
{
    RuntimeState st;
    st.dir = runtimeDir();
    st.status = prepareRuntimeFolder(st.dir);
    auto fail = [&](const std::string& why, const std::string& cause) {
        st.status = {make_error_code(errc::RuntimeFolder), "runtime folder " + st.dir + ": " + why, st.dir, cause};
        return st;
    };
    if (st.status.error)
        return st;
    for (const char* sub : {"/p", "/m"})
        if (const auto cause = makeSubfolder(st.dir + sub))
            return fail(std::string("cannot use its sub-folder ") + (sub + 1), *cause);
    // The layout version is part of the file name, so processes built with another layout use
    // another file.
    const std::string name = st.dir + "/segment.v" + std::to_string(kLayoutVersion);
    const int fd = ::open(name.c_str(), O_CREAT | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        return fail(std::string("cannot open the segment: ") + std::strerror(error),
                    "공유 영역 파일을 열 수 없습니다 (" + systemCause(error, file::Access::Write) + ")");
    }
    struct stat fs {};
    if (::fstat(fd, &fs) != 0 || !S_ISREG(fs.st_mode) || fs.st_uid != ::getuid()) {
        ::close(fd);
        return fail("the segment is not a regular file of this user", "공유 영역 파일이 이 사용자의 일반 파일이 아닙니다");
    }
    ::flock(fd, LOCK_EX);
    // The error of the step that failed, taken before the unlock and the
    // close can change errno.
    int sizeError = 0;
    int mapError = 0;
    // The file is grown only when it is smaller than the segment; a larger file keeps its size.
    if (static_cast<std::size_t>(fs.st_size) < sizeof(Segment) && ::ftruncate(fd, sizeof(Segment)) != 0)
        sizeError = errno;
    void* p = sizeError ? MAP_FAILED : ::mmap(nullptr, sizeof(Segment), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED && !sizeError)
        mapError = errno;
    if (p != MAP_FAILED) {
        auto* s = static_cast<Segment*>(p);
        // A wrong magic, version or size wipes the whole segment and builds it anew. A process
        // that already holds it mapped sees its rows vanish.
        if (std::memcmp(s->header.magic, kMagic, sizeof kMagic) != 0 || s->header.version != kLayoutVersion
            || s->header.bytes != sizeof(Segment))
            initialiseSegment(s);
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    if (sizeError)
        return fail(std::string("cannot size the segment: ") + std::strerror(sizeError),
                    "공유 영역 파일의 크기를 늘릴 수 없습니다 (" + systemCause(sizeError, file::Access::Write) + ")");
    if (p == MAP_FAILED)
        return fail(std::string("cannot map the segment: ") + std::strerror(mapError),
                    "공유 영역을 메모리에 올릴 수 없습니다 (" + systemCause(mapError, file::Access::Read) + ")");
    st.segment = static_cast<Segment*>(p);
    // Sweeping on open removes rows and files left by processes that have ended.
    sweepAll(st.segment, st.dir);
    return st;
}

RuntimeState& runtimeState()
{
    // Never destroyed: the segment stays mapped until the process ends, so
    // thread-exit hooks and late destructors can still use it.
    static RuntimeState* st = [] {
        // The function-local static is initialised once, even when threads race to it, so the
        // folder is opened and any refusal printed only once per process.
        auto* r = new RuntimeState(openRuntime());
        if (r->status.error)
            std::fprintf(stderr, "platform: %s\n", r->status.message.c_str());
        return r;
    }();
    return *st;
}

} // namespace

Segment* segment() { return runtimeState().segment; }

const std::string& runtimeDir()
{
    // Fixed at first use, apart from the segment's state: the first-use
    // sweep builds paths while the segment is still being opened.
    static const std::string* dir = new std::string(runtimeFolderPath());
    return *dir;
}

TableLock::TableLock(Segment* s) : s_(s) { relock(); }

TableLock::~TableLock()
{
    if (locked_)
        unlock();
}

void TableLock::relock()
{
    // The mutex is robust. EOWNERDEAD means the previous holder died while holding it, and this
    // thread now owns the lock.
    const int rc = pthread_mutex_lock(&s_->header.tableLock);
    if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(&s_->header.tableLock);
        bump(s_->header.objSeq, s_->header.objWaiters);
        bump(s_->header.winSeq, s_->header.winWaiters);
    } else if (rc != 0) {
        // Any other failure aborts, so the tables are never changed without the lock.
        std::fprintf(stderr, "platform: table lock failed (%s)\n", std::strerror(rc));
        std::abort();
    }
    locked_ = true;
}

void TableLock::unlock()
{
    pthread_mutex_unlock(&s_->header.tableLock);
    locked_ = false;
}

// The sequence word changes first, so a waiter that read the old value fails its FUTEX_WAIT or is
// woken. The wake syscall is skipped while the waiters count is zero.
void bump(std::atomic<std::uint32_t>& seq, std::atomic<std::uint32_t>& waiters)
{
    seq.fetch_add(1);
    if (waiters.load() != 0)
        futexCall(seq, FUTEX_WAKE, INT_MAX, nullptr);
}

void futexWait(std::atomic<std::uint32_t>& word, std::uint32_t seen, std::chrono::milliseconds timeout)
{
    timespec ts{};
    const timespec* tp = nullptr;
    // A negative time-out waits with no limit. For example, 1500 ms becomes 1 s and 500000000 ns,
    // a relative time-out for FUTEX_WAIT.
    if (timeout.count() >= 0) {
        ts.tv_sec = timeout.count() / 1000;
        ts.tv_nsec = (timeout.count() % 1000) * 1000000L;
        tp = &ts;
    }
    // If the word no longer equals seen, the call returns at once.
    futexCall(word, FUTEX_WAIT, seen, tp);
}

bool copyField(char* field, std::size_t size, std::string_view text)
{
    // The text must leave room for the NUL: a 64-byte field takes up to 63 bytes. The field is
    // zeroed first, so no bytes of a longer earlier name remain.
    if (text.size() >= size)
        return false;
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size());
    return true;
}

std::string_view fieldView(const char* field, std::size_t size)
{
    // Bounds-checked: a field without its NUL ends at the field's end.
    const void* nul = std::memchr(field, 0, size);
    return {field, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : size};
}

bool holderAlive(const Holder& h)
{
    // The pid is loaded once, so the test and the liveness check use the same value.
    const std::int32_t pid = h.pid.load();
    return pid > 0 && isAlive({pid, h.pidStart});
}

std::string socketPath(const ProcessKey& key, std::uint32_t port)
{
    // This name is what parseSocketName reads back during the sweep.
    return runtimeDir() + "/p/" + std::to_string(key.pid) + "." + std::to_string(key.start) + "."
        + std::to_string(port) + ".sock";
}

std::string mappingPath(std::uint64_t id) { return runtimeDir() + "/m/" + std::to_string(id) + ".map"; }

void freeObjectRow(Segment* s, int row)
{
    ObjectRow& o = s->objects[row];
    // The state is cleared first, so the row is retracted before its holders and its mapping file
    // go. Waiters on objSeq are then woken to re-check.
    o.state.store(0);
    if (o.type == ObjectType::Mapping)
        ::unlink(mappingPath(o.id).c_str());
    for (auto& h : o.holders)
        h.pid.store(0);
    bump(s->header.objSeq, s->header.objWaiters);
}

void sweepObjectRow(Segment* s, int row)
{
    ObjectRow& o = s->objects[row];
    if (o.state.load() == 0)
        return;
    // Dead holders are emptied one by one. A row left with no live holder, including one whose
    // holders were all already empty, is freed.
    bool any = false;
    for (auto& h : o.holders) {
        if (h.pid.load() == 0)
            continue;
        if (holderAlive(h))
            any = true;
        else
            h.pid.store(0);
    }
    if (!any)
        freeObjectRow(s, row);
}

void clearWindowRow(Segment* s, int row, bool ownerDead)
{
    WindowRow& w = s->windows[row];
    if (w.state.load() == 0)
        return;
    // The socket is unlinked only for a dead owner. A live owner's socket is left in place.
    w.state.store(0);
    if (ownerDead)
        ::unlink(socketPath({w.pid, w.pidStart}, w.port).c_str());
    bump(s->header.winSeq, s->header.winWaiters);
}

std::int32_t allocateHandleLocked(Segment* s)
{
    for (;;) {
        // Handles run from kFirstHandle up to just below kLastHandle, then wrap. kFirstHandle is
        // returned at once and the counter is set one past it. A handle used by a published window
        // row is skipped and the next one tried.
        std::int32_t h = s->header.nextHandle.fetch_add(1);
        if (h < kFirstHandle || h >= kLastHandle) {
            s->header.nextHandle.store(kFirstHandle + 1);
            h = kFirstHandle;
        }
        bool used = false;
        for (int i = 0; i < kWindowRows && !used; ++i)
            used = s->windows[i].state.load() != 0 && s->windows[i].handle == h;
        if (!used)
            return h;
    }
}

} // namespace detail

// A copy of the status, so the caller cannot change the cached state.
RuntimeFolderCheck runtimeStatus() { return detail::runtimeState().status; }

namespace testing {

// Blocks forever with the table lock held. readyLine is written and flushed first, so whoever
// reads this process's stdout knows when the lock is taken.
void holdTableLockForever(const char* readyLine)
{
    detail::Segment* s = detail::segment();
    if (!s)
        std::abort();
    pthread_mutex_lock(&s->header.tableLock);
    std::fputs(readyLine, stdout);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// Returns 0 when the runtime folder was refused and there is no segment.
int kernelObjectWaiters()
{
    detail::Segment* s = detail::segment();
    return s ? static_cast<int>(s->header.objWaiters.load()) : 0;
}

} // namespace testing

} // namespace platform
