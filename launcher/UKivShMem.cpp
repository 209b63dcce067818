/*
 * Maps a named block whose header holds the share size, a table count and a directory of 56-byte
 * entries (name, offset, record size, record count), and runs a reader/writer lock across
 * processes. Initialize must succeed first; until then every other call answers false, zero or
 * nullptr. Tables are laid out one after another behind the header. A reader takes the mutex,
 * raises the semaphore, records its share in the reader table and lets the mutex go. A writer
 * keeps the mutex from BeginWrite to EndWrite, and gets it only while the event shows that no
 * reader is inside.
 */
#include "UKivShMem.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <platform/fs.h>
#include <platform/ini.h>
#include <platform/runtime.h>

using namespace shmem;
using platform::kobj::WaitResult;
using namespace std::chrono_literals;

namespace {

// One process's read shares, in the reader table beside the block.
struct ReaderEntry {
    // A pid of zero marks a free slot; pid and start together name a process, so a reused pid with
    // a different start is another process.
    std::int32_t pid;
    std::int32_t count;
    std::uint64_t start;
};
// 16 bytes an entry times 100 readers: 1600 bytes.
constexpr std::size_t ReaderTableSize = sizeof(ReaderEntry) * MaxReaders;

// How often a waiting writer looks for readers that died inside the lock.
constexpr auto SweepInterval = 200ms;

} // namespace

TKivShMem::TKivShMem(QObject* AOwner) : TKivComponent(AOwner) {}

TKivShMem::~TKivShMem() { CloseAll(); }

// Initialize also calls this to undo a setup that failed partway, so some handles may already be
// empty.
void TKivShMem::CloseAll()
{
    fActive = false;
    fSharePtr = nullptr;
    fMappedSize = 0;
    fShareHandle.close();
    fReaderTable.close();
    fMutexHandle.close();
    fEventHandle.close();
    fSemphHandle.close();
}

void TKivShMem::Activate()
{
    TKivComponent::Activate();
    Initialize();
}

// Going through memcpy keeps alignment and type-aliasing rules off the byte pointer.
std::int32_t TKivShMem::headerInt(std::size_t at) const
{
    std::int32_t v = 0;
    std::memcpy(&v, fSharePtr + at, sizeof v);
    return v;
}

void TKivShMem::setHeaderInt(std::size_t at, std::int32_t value) { std::memcpy(fSharePtr + at, &value, sizeof value); }

int TKivShMem::TableCnt() const
{
    if (!fActive)
        return 0;
    // The count comes from the shared header, so it is bounded: at 100 entries the directory ends
    // at 20 + 100*56 = 5620, inside HeaderSize.
    return std::clamp(headerInt(TableCntAt), 0, MaxTables);
}

bool TKivShMem::Initialize()
{
    if (fActive)
        return true;
    if (ModeShareKey == skFile) {
        const std::filesystem::path file = platform::fs::resolve(Path(), ShareFile);
        std::error_code ec;
        // With SHARE_NAME=ABC the name becomes ABC_GLOBAL and the objects MTX_ABC_GLOBAL,
        // EVT_ABC_GLOBAL and so on; without the file, ShareName stays as set.
        if (std::filesystem::is_regular_file(file, ec))
            ShareName = platform::ini::getString(file, "MAIN", "SHARE_NAME", "KIVSHARE") + "_GLOBAL";
    }
    const std::string& n = ShareName;
    namespace kobj = platform::kobj;
    fMutexHandle = kobj::Mutex::create("MTX_" + n);
    if (!fMutexHandle)
        return false;
    // It starts set because no reader is inside yet, so a writer may enter.
    fEventHandle = kobj::Event::create("EVT_" + n, kobj::Event::Reset::Manual, true);
    if (!fEventHandle) {
        CloseAll();
        return false;
    }
    // The count is the number of readers inside; a release fails once it stands at 100, and
    // BeginRead takes that failure to mean the lock is full.
    fSemphHandle = kobj::Semaphore::create("SMP_" + n, 0, MaxReaders);
    fReaderTable = kobj::FileMapping::create("RDR_" + n, ReaderTableSize);
    if (!fSemphHandle || !fReaderTable || fReaderTable.view().size() < ReaderTableSize) {
        CloseAll();
        return false;
    }
    if (ModeAccess == akWriter) {
        // Sizes under 1024 are replaced by 65536.
        if (ShareSize < 1024)
            ShareSize = 65536;
        fShareHandle = kobj::FileMapping::create("MAP_" + n, static_cast<std::size_t>(ShareSize));
    } else {
        // Opening fails when no writer has created the block, and Initialize then answers false.
        fShareHandle = kobj::FileMapping::open("MAP_" + n);
    }
    // A block smaller than its own header is no block of ours.
    if (!fShareHandle || fShareHandle.view().size() < HeaderSize) {
        CloseAll();
        return false;
    }
    fSharePtr = fShareHandle.view().data();
    fMappedSize = fShareHandle.view().size();
    fActive = true;
    if (ModeAccess == akWriter) {
        // Only the header is zeroed. The recorded size is the smaller of the requested size and
        // the mapping.
        std::memset(fSharePtr, 0, HeaderSize);
        ShareSize = static_cast<int>(std::min<std::size_t>(fMappedSize, static_cast<std::size_t>(ShareSize)));
        setHeaderInt(ShareSizeAt, ShareSize);
    } else {
        // The header is trusted only as far as the mapping reaches.
        const std::int32_t size = headerInt(ShareSizeAt);
        // A header claiming 100000 bytes over a 65536-byte mapping gives 65536; zero or a negative
        // value means the whole mapping.
        ShareSize = size > 0 ? static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(size), fMappedSize))
                             : static_cast<int>(fMappedSize);
    }
    if (OnChangeState)
        OnChangeState(this, true);
    return true;
}

bool TKivShMem::AddTable(std::string_view TableName, int RecordSize, int RecordCnt)
{
    if (!fActive || RecordSize < 0 || RecordCnt < 0)
        return false;
    const int count = TableCnt();
    // A name that is already there is refused, as is a 101st table.
    if (count >= MaxTables || GetSharePtr(TableName))
        return false;
    std::int64_t offset = static_cast<std::int64_t>(HeaderSize);
    if (count > 0) {
        const std::byte* prev = fSharePtr + DirectoryAt + EntrySize * static_cast<std::size_t>(count - 1);
        std::int32_t prevOffset = 0, prevSize = 0, prevCnt = 0;
        std::memcpy(&prevOffset, prev + EntryOffsetAt, 4);
        std::memcpy(&prevSize, prev + EntryRecordSizeAt, 4);
        std::memcpy(&prevCnt, prev + EntryRecordCntAt, 4);
        // With one table of 10 records of 100 bytes at 5676, the next one starts at 6676.
        offset = static_cast<std::int64_t>(prevOffset) + static_cast<std::int64_t>(prevSize) * prevCnt;
    }
    // A table that does not fit into the block is refused.
    if (offset + static_cast<std::int64_t>(RecordSize) * RecordCnt > static_cast<std::int64_t>(ShareSize))
        return false;
    std::byte* entry = fSharePtr + DirectoryAt + EntrySize * static_cast<std::size_t>(count);
    std::memset(entry, 0, EntrySize);
    // The name is cut to 36 bytes; the zeroed entry ends shorter names, and GetSharePtr reads a
    // full-length name with strnlen.
    std::memcpy(entry, TableName.data(), std::min(TableName.size(), EntryNameSize));
    const auto offset32 = static_cast<std::int32_t>(offset);
    std::memcpy(entry + EntryOffsetAt, &offset32, 4);
    std::memcpy(entry + EntryRecordSizeAt, &RecordSize, 4);
    std::memcpy(entry + EntryRecordCntAt, &RecordCnt, 4);
    // The count grows only after the entry has been filled in.
    setHeaderInt(TableCntAt, count + 1);
    return true;
}

std::byte* TKivShMem::GetSharePtr(std::string_view TableName) const
{
    if (!fActive)
        return nullptr;
    // Cut exactly as AddTable stored it, so a name of more than 36 characters still finds its
    // table; the first match wins.
    const std::string_view wanted = TableName.substr(0, EntryNameSize);
    const int count = TableCnt();
    for (int k = 0; k < count; ++k) {
        const std::byte* entry = fSharePtr + DirectoryAt + EntrySize * static_cast<std::size_t>(k);
        const char* name = reinterpret_cast<const char*>(entry);
        const std::size_t length = strnlen(name, EntryNameSize);
        if (std::string_view(name, length) != wanted)
            continue;
        std::int32_t offset = 0;
        std::memcpy(&offset, entry + EntryOffsetAt, 4);
        // An offset outside the mapping gives nullptr, whatever the header says.
        if (offset < 0 || static_cast<std::size_t>(offset) >= fMappedSize)
            return nullptr;
        return fSharePtr + offset;
    }
    return nullptr;
}

void TKivShMem::Clear()
{
    // A negative ShareSize clears nothing; the mapping bounds the length.
    if (fActive)
        std::memset(fSharePtr, 0, std::min(fMappedSize, static_cast<std::size_t>(std::max(ShareSize, 0))));
}

// ---------------------------------------------------------------------------
// The reader/writer lock

bool TKivShMem::lockMutex(std::chrono::milliseconds timeout)
{
    const WaitResult r = fMutexHandle.wait(timeout);
    // Abandoned means the last holder died while holding the mutex, which now belongs to this
    // process; the lock is repaired before use.
    if (r == WaitResult::Abandoned)
        Reconcile();
    return r == WaitResult::Signalled || r == WaitResult::Abandoned;
}

// Runs with the mutex held. A share that finds no slot and no free one goes unrecorded. Two reads
// in one process give count 2, and the slot is freed when the count falls to 0.
void TKivShMem::AddReaderShare(int delta)
{
    auto* table = reinterpret_cast<ReaderEntry*>(fReaderTable.view().data());
    const platform::ProcessKey self = platform::selfKey();
    ReaderEntry* mine = nullptr;
    ReaderEntry* freeSlot = nullptr;
    for (int i = 0; i < MaxReaders; ++i) {
        ReaderEntry& e = table[i];
        if (e.pid == self.pid && e.start == self.start)
            mine = &e;
        else if (e.pid == 0 && !freeSlot)
            freeSlot = &e;
    }
    if (!mine) {
        if (delta <= 0 || !freeSlot)
            return;
        mine = freeSlot;
        mine->count = 0;
        mine->start = self.start;
        mine->pid = self.pid;
    }
    mine->count += delta;
    if (mine->count <= 0)
        *mine = ReaderEntry{};
}

void TKivShMem::Reconcile()
{
    auto* table = reinterpret_cast<ReaderEntry*>(fReaderTable.view().data());
    int live = 0;
    for (int i = 0; i < MaxReaders; ++i) {
        ReaderEntry& e = table[i];
        if (e.pid == 0)
            continue;
        if (e.count <= 0 || !platform::isAlive({static_cast<pid_t>(e.pid), e.start}))
            e = ReaderEntry{};
        else
            live += e.count;
    }
    // With the semaphore at 3 and one dead reader among 3 entries of count 1, live is 2; the loop
    // below takes one unit, leaving 2.
    live = std::min(live, MaxReaders);
    // The semaphore's count, read by raising it and taking the rise back.
    int count = MaxReaders;
    // The release reports the count before it; when the release fails the semaphore is full and
    // count stays 100.
    if (fSemphHandle.release(1, &count))
        fSemphHandle.wait(0ms);
    for (; count > live && fSemphHandle.wait(0ms) == WaitResult::Signalled; --count) {
    }
    if (count < live)
        fSemphHandle.release(live - count);
    if (live == 0)
        fEventHandle.set();
    else
        fEventHandle.reset();
}

namespace {

// What is left of the time until `deadline`, never below zero.
std::chrono::milliseconds Remaining(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return std::max(left, 0ms);
}

} // namespace

// One deadline covers every retry, so the total wait stays within LockTimeout.
bool TKivShMem::BeginRead()
{
    if (!fActive)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + LockTimeout;
    for (;;) {
        if (!lockMutex(Remaining(deadline)))
            return false;
        int previous = 0;
        if (fSemphHandle.release(1, &previous)) {
            // The first reader in resets the event, which keeps writers out until the count
            // returns to zero.
            if (previous == 0)
                fEventHandle.reset();
            AddReaderShare(1);
            fMutexHandle.release();
            return true;
        }
        // As many readers as the lock admits are inside: wait for one to
        // leave (or to be found dead), as long as the limit allows.
        Reconcile();
        fMutexHandle.release();
        if (Remaining(deadline) == 0ms)
            return false;
        std::this_thread::sleep_for(std::min(5ms, Remaining(deadline)));
    }
}

bool TKivShMem::EndRead()
{
    if (!fActive)
        return false;
    // Taking a semaphore unit together with the mutex removes this reader's share from the count.
    platform::kobj::Object* both[] = {&fMutexHandle, &fSemphHandle};
    const WaitResult r = platform::kobj::waitAll(both, LockTimeout);
    if (r == WaitResult::Failed || r == WaitResult::Timeout)
        return false;
    AddReaderShare(-1);
    // After a crash the count and the event are rebuilt from the table, which no longer holds this
    // share.
    if (r == WaitResult::Abandoned) {
        Reconcile();
    } else if (fSemphHandle.wait(0ms) == WaitResult::Signalled) {
        fSemphHandle.release(1);
    } else {
        fEventHandle.set();
    }
    fMutexHandle.release();
    return true;
}

bool TKivShMem::BeginWrite()
{
    if (!fActive)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + LockTimeout;
    // Both at once: the mutex together with the event's signal that no reader is inside. Waiting
    // in 200 ms slices lets readers that died inside be swept between tries.
    platform::kobj::Object* both[] = {&fMutexHandle, &fEventHandle};
    for (;;) {
        const WaitResult r = platform::kobj::waitAll(both, std::min(SweepInterval, Remaining(deadline)));
        if (r == WaitResult::Signalled)
            return true;
        // The mutex is held now; it is kept only if no live reader remains once the sweep is done.
        if (r == WaitResult::Abandoned) {
            Reconcile();
            if (fEventHandle.wait(0ms) == WaitResult::Signalled)
                return true;
            fMutexHandle.release();
        } else if (r == WaitResult::Failed) {
            return false;
        } else if (lockMutex(Remaining(deadline))) {
            // Readers are inside: see whether one of them died there.
            Reconcile();
            fMutexHandle.release();
        }
        if (Remaining(deadline) == 0ms)
            return false;
    }
}

void TKivShMem::EndWrite()
{
    // Only the mutex is let go; the event was set on entry and the writer never changes it.
    if (fActive)
        fMutexHandle.release();
}
