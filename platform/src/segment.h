#pragma once
// The shared segment: one file in the runtime folder, mapped by every process
// of the user. It holds the table lock, the futex words that waiters sleep
// on, the window table and the kernel-object table. Every change happens
// under the table lock; a row is published by its last store (its state
// word) and retracted by its first, so a process killed inside the lock
// leaves at most an unpublished row or a record naming a dead process.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <pthread.h>

#include "platform/export.h"
#include "platform/runtime.h"

namespace platform::detail {

inline constexpr std::uint32_t kLayoutVersion = 1;
inline constexpr int kWindowRows = 512;
inline constexpr int kObjectRows = 256;
inline constexpr int kHolders = 16;
inline constexpr std::size_t kClassBytes = 64;
inline constexpr std::size_t kTitleBytes = 192;
inline constexpr std::size_t kNameBytes = 128;
inline constexpr std::int32_t kFirstHandle = 0x1000;
inline constexpr std::int32_t kLastHandle = 0x7FFFFFF0;

struct WindowRow {
    std::atomic<std::uint32_t> state;   // 0 free, 1 published
    std::int32_t handle;
    std::int32_t pid;
    std::uint32_t port;
    std::uint64_t pidStart;
    char className[kClassBytes];
    char title[kTitleBytes];
};

enum class ObjectType : std::uint32_t { None = 0, Mutex = 1, Event = 2, Semaphore = 3, Mapping = 4 };

struct Holder {
    std::atomic<std::int32_t> pid;      // 0 = empty; written last when added, first when removed
    std::uint32_t handles;
    std::uint64_t pidStart;
};

struct ObjectRow {
    std::atomic<std::uint32_t> state;   // 0 free, 1 published
    ObjectType type;
    std::uint64_t id;
    char name[kNameBytes];
    Holder holders[kHolders];
    // mutex
    std::int32_t ownerPid;
    std::int32_t ownerTid;
    std::uint64_t ownerStart;
    std::uint32_t recursion;
    std::uint32_t abandoned;
    // event
    std::uint32_t signalled;
    std::uint32_t manual;
    // semaphore
    std::int32_t count;
    std::int32_t maximum;
    // mapping
    std::uint64_t size;
};

struct SegmentHeader {
    char magic[16];
    std::uint32_t version;
    std::uint32_t bytes;
    pthread_mutex_t tableLock;
    std::atomic<std::uint32_t> objSeq;
    std::atomic<std::uint32_t> objWaiters;
    std::atomic<std::uint32_t> winSeq;
    std::atomic<std::uint32_t> winWaiters;
    std::atomic<std::int32_t> nextHandle;
    std::uint32_t reserved;
    std::uint64_t nextObjectId;
};

struct Segment {
    SegmentHeader header;
    WindowRow windows[kWindowRows];
    ObjectRow objects[kObjectRows];
};

// The segment of this process, opened on first use; nullptr when the runtime
// folder was refused (runtimeStatus() says why).
Segment* segment();
const std::string& runtimeDir();

// Holds the table lock. A lock inherited from a process that died inside it
// is made consistent and both futex words are bumped; the sweeps remove what
// the dead process left.
class TableLock {
public:
    explicit TableLock(Segment* s);
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
    bool locked() const { return locked_; }
    void unlock();
    void relock();

private:
    Segment* s_;
    bool locked_ = false;
};

// Futex helpers on the shared (not private) words of the segment.
void bump(std::atomic<std::uint32_t>& seq, std::atomic<std::uint32_t>& waiters);
// Waits until *word differs from `seen`, a wake-up or the time-out; the
// caller re-checks its predicate either way.
void futexWait(std::atomic<std::uint32_t>& word, std::uint32_t seen, std::chrono::milliseconds timeout);

// Copies a name into a fixed field, NUL-terminated; false when too long.
bool copyField(char* field, std::size_t size, std::string_view text);
std::string_view fieldView(const char* field, std::size_t size);

bool holderAlive(const Holder& h);

// Start time of a process; a zombie's too when acceptZombie.
std::optional<std::uint64_t> readStartTime(pid_t pid, bool acceptZombie);

// Row helpers; the table lock must be held.
void freeObjectRow(Segment* s, int row);
void sweepObjectRow(Segment* s, int row);   // drops dead holders, frees a row nobody holds
// Retracts a window row; a dead owner's socket is unlinked with it.
void clearWindowRow(Segment* s, int row, bool ownerDead);
std::string socketPath(const ProcessKey& key, std::uint32_t port);
std::string mappingPath(std::uint64_t id);

// Issues a handle no live window row uses. Table lock held.
std::int32_t allocateHandleLocked(Segment* s);

} // namespace platform::detail
