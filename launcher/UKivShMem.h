#pragma once
// A block of named shared memory that publishes tables of fixed-size
// records, with a reader/writer lock that works across processes. The
// writer creates the block and its tables; a reader opens it by name.
//
// The lock is built from three named objects (a mutex, a manual-reset event
// that is set while no reader is inside, and a semaphore that counts the
// readers) plus a small table of the processes that hold read locks, so
// that a reader that dies inside the lock gives its share back: whoever
// next takes the mutex after such a crash, and a writer that waits, sweeps
// the dead readers and brings the count and the event back in line.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <platform/kobj.h>

#include "UKivComponent.h"

enum TAccessKind { akReader, akWriter };
enum TShareKeyKind { skFile, skString };

// Layout of the block's header.
namespace shmem {
inline constexpr std::size_t ShareSizeAt = 0;
inline constexpr std::size_t TotalSizeAt = 4;
inline constexpr std::size_t TableCntAt = 8;
inline constexpr std::size_t DirectoryAt = 20;
inline constexpr std::size_t EntrySize = 56;
inline constexpr std::size_t EntryNameSize = 36;
inline constexpr std::size_t EntryOffsetAt = 40;
inline constexpr std::size_t EntryRecordSizeAt = 44;
inline constexpr std::size_t EntryRecordCntAt = 48;
inline constexpr std::size_t HeaderSize = 5676; // room for 101 entries
inline constexpr int MaxTables = 100;
inline constexpr int MaxReaders = 100;
} // namespace shmem

class TKivShMem : public TKivComponent {
public:
    using TChangeStateEvent = std::function<void(QObject* Sender, bool Active)>;

    explicit TKivShMem(QObject* AOwner);
    ~TKivShMem() override;

    TAccessKind ModeAccess = akReader;
    TShareKeyKind ModeShareKey = skFile;
    std::string ShareName = "VELMO";
    std::string ShareFile = "QZSERVER.INF";
    int ShareSize = 65536;
    TChangeStateEvent OnChangeState;
    // How long BeginRead, EndRead and BeginWrite wait for the lock before
    // they give up and answer false.
    std::chrono::milliseconds LockTimeout{30000};

    bool Active() const { return fActive; }
    std::byte* SharePtr() const { return fSharePtr; }
    int TableCnt() const;

    void Activate() override;

    // Creates (writer) or opens (reader) the block and its lock objects;
    // true when the block is mapped.
    bool Initialize();
    bool AddTable(std::string_view TableName, int RecordSize, int RecordCnt);
    // The first record of the table, or nullptr.
    std::byte* GetSharePtr(std::string_view TableName) const;
    // Zeroes the whole block, header included.
    void Clear();

    // False when the lock was not had within LockTimeout (or the block is
    // not active); then the caller holds nothing.
    bool BeginRead();
    bool EndRead();
    bool BeginWrite();
    void EndWrite();

private:
    std::int32_t headerInt(std::size_t at) const;
    void setHeaderInt(std::size_t at, std::int32_t value);
    // Takes the mutex within the time given; after a holder's crash,
    // repairs the lock first. False at the time-out.
    bool lockMutex(std::chrono::milliseconds timeout);
    // With the mutex held: drops the read shares of dead processes and sets
    // the semaphore's count and the event from the live shares.
    void Reconcile();
    void AddReaderShare(int delta);
    void CloseAll();

    bool fActive = false;
    std::byte* fSharePtr = nullptr;
    std::size_t fMappedSize = 0;
    platform::kobj::FileMapping fShareHandle;
    platform::kobj::FileMapping fReaderTable;
    platform::kobj::Mutex fMutexHandle;
    platform::kobj::Event fEventHandle;
    platform::kobj::Semaphore fSemphHandle;
};
