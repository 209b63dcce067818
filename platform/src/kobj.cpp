// Named kernel objects in the object table of the shared segment. Every
// operation and every wait predicate runs under the table lock; waiters sleep
// on the futex word objSeq, which every change that may release one bumps.
#include "platform/kobj.h"

#include <algorithm>
#include <utility>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/errors.h"
#include "segment.h"

namespace platform::kobj {

using namespace platform::detail;
using Clock = std::chrono::steady_clock;

namespace {

// How often a mutex wait checks whether the owning process still lives. It also caps each sleep
// while any waited object is a mutex.
constexpr std::chrono::milliseconds kOwnerCheckInterval{200};

// The kernel thread id. Mutex ownership is the triple of pid, process start time and this id.
std::int32_t threadId() { return static_cast<std::int32_t>(::gettid()); }

// Linear scan over published rows, meaning those with nonzero state. Callers hold the table lock.
int findByName(Segment* s, std::string_view name)
{
    for (int i = 0; i < kObjectRows; ++i) {
        const ObjectRow& o = s->objects[i];
        if (o.state.load() != 0 && fieldView(o.name, kNameBytes) == name)
            return i;
    }
    return -1;
}

int findFree(Segment* s)
{
    for (int i = 0; i < kObjectRows; ++i)
        if (s->objects[i].state.load() == 0)
            return i;
    return -1;
}

// Handles are counted per process, keyed by pid and start time, so a later process reusing the pid
// gets its own slot. A free slot has its other fields filled before the pid is stored. Returns
// false when every slot is taken.
bool addHolder(ObjectRow& o, const ProcessKey& self)
{
    for (auto& h : o.holders) {
        if (h.pid.load() == self.pid && h.pidStart == self.start) {
            ++h.handles;
            return true;
        }
    }
    for (auto& h : o.holders) {
        if (h.pid.load() == 0) {
            h.handles = 1;
            h.pidStart = self.start;
            h.pid.store(self.pid);   // published last
            return true;
        }
    }
    return false;
}

bool ownsMutex(const ObjectRow& o, const ProcessKey& self, std::int32_t tid)
{
    return o.ownerPid == self.pid && o.ownerStart == self.start && o.ownerTid == tid;
}

enum class Avail { No, Yes, Abandoned };

// Only inspects the row and never changes it. Abandoned applies only to a mutex: one released by a
// closing owner, or one whose owning process has died, which is checked only when checkOwner is
// set. Another thread of the owning process gets No without any check.
Avail available(const ObjectRow& o, const ProcessKey& self, std::int32_t tid, bool checkOwner)
{
    switch (o.type) {
    case ObjectType::Mutex:
        if (o.ownerPid == 0)
            return o.abandoned ? Avail::Abandoned : Avail::Yes;
        if (o.ownerPid == self.pid && o.ownerStart == self.start)
            return o.ownerTid == tid ? Avail::Yes : Avail::No;
        if (checkOwner && !isAlive({o.ownerPid, o.ownerStart}))
            return Avail::Abandoned;
        return Avail::No;
    case ObjectType::Event:
        return o.signalled ? Avail::Yes : Avail::No;
    case ObjectType::Semaphore:
        return o.count > 0 ? Avail::Yes : Avail::No;
    default:
        return Avail::No;
    }
}

// Callers first establish through available that the object may be taken. A mutex is entered again
// or taken over, which clears any abandoned mark. An auto-reset event has its signal consumed, so
// a single waiter gets it, while a manual one stays set. A semaphore count drops by one.
void acquire(ObjectRow& o, const ProcessKey& self, std::int32_t tid)
{
    switch (o.type) {
    case ObjectType::Mutex:
        if (ownsMutex(o, self, tid)) {
            ++o.recursion;
        } else {
            o.ownerStart = self.start;
            o.ownerTid = tid;
            o.ownerPid = self.pid;
            o.recursion = 1;
        }
        o.abandoned = 0;
        break;
    case ObjectType::Event:
        if (!o.manual)
            o.signalled = 0;
        break;
    case ObjectType::Semaphore:
        --o.count;
        break;
    default:
        break;
    }
}

// An empty name is refused. A name must also be shorter than kNameBytes, leaving at least one byte
// of the field spare.
bool validName(std::string_view name) { return !name.empty() && name.size() < kNameBytes; }

} // namespace

// Gives the free functions below access to the handles' fields.
struct Access {
    // Catches a stale handle: the row may have been freed and reused, which changes its id, and
    // possibly its type.
    static bool rowOk(Segment* s, const Object& obj)
    {
        if (obj.row_ < 0 || obj.row_ >= kObjectRows)
            return false;
        const ObjectRow& o = s->objects[obj.row_];
        return o.state.load() != 0 && o.id == obj.id_ && static_cast<int>(o.type) == obj.type_;
    }

    // Opens the named object, or creates it when mayCreate allows. On success obj gets the row, id
    // and type; on failure only error_ is set. A mapping is then mapped outside the lock. init
    // fills the type-specific fields, and only for a new row.
    template <class Init>
    static void create(Object& obj, std::string_view name, ObjectType type, bool mayCreate, std::size_t size,
                       Init init)
    {
        if (!validName(name)) {
            obj.error_ = make_error_code(errc::InvalidName);
            return;
        }
        Segment* s = segment();
        if (!s) {
            obj.error_ = make_error_code(errc::RuntimeFolder);
            return;
        }
        const ProcessKey self = selfKey();
        int fd = -1;
        {
            TableLock lock(s);
            int i = findByName(s, name);
            if (i >= 0) {
                // The sweep may free the row, so its state is read again. A freed row counts as
                // not found.
                sweepObjectRow(s, i);
                if (s->objects[i].state.load() == 0)
                    i = -1;
            }
            if (i >= 0) {
                ObjectRow& o = s->objects[i];
                if (o.type != type) {
                    obj.error_ = make_error_code(errc::TypeMismatch);
                    return;
                }
                if (!addHolder(o, self)) {
                    obj.error_ = make_error_code(errc::TooManyHolders);
                    return;
                }
                obj.existed_ = true;
                // An opener takes the creator's size, and its own size argument is ignored.
                size = static_cast<std::size_t>(o.size);
            } else {
                if (!mayCreate) {
                    obj.error_ = make_error_code(errc::NotFound);
                    return;
                }
                i = findFree(s);
                if (i < 0) {
                    obj.error_ = make_error_code(errc::TableFull);
                    return;
                }
                ObjectRow& o = s->objects[i];
                // Clears holders left from the row's previous use before the first addHolder.
                for (auto& h : o.holders)
                    h.pid.store(0);
                o.type = type;
                // Ids keep rising, so handles to an earlier object in this row fail rowOk.
                o.id = s->header.nextObjectId++;
                copyField(o.name, kNameBytes, name);
                o.ownerPid = 0;
                o.ownerTid = 0;
                o.ownerStart = 0;
                o.recursion = 0;
                o.abandoned = 0;
                o.signalled = 0;
                o.manual = 0;
                o.count = 0;
                o.maximum = 0;
                o.size = size;
                // init runs only here, so for example Mutex::create with initialOwner does not
                // take a mutex that already exists.
                init(o, self);
                if (type == ObjectType::Mapping) {
                    // The file is made under the lock, before the row is
                    // published: a sweep never sees one without the other.
                    const std::string path = mappingPath(o.id);
                    fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
                    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
                        if (fd >= 0) {
                            ::close(fd);
                            ::unlink(path.c_str());
                        }
                        obj.error_ = make_error_code(errc::SystemError);
                        return;
                    }
                }
                // The slots were just cleared, so this first holder always finds room.
                addHolder(o, self);
                o.state.store(1);   // published last
            }
            obj.row_ = i;
            obj.id_ = s->objects[i].id;
            obj.type_ = static_cast<int>(type);
        }
        if (type != ObjectType::Mapping)
            return;
        // An opener is already a holder, so the file cannot vanish before
        // this open.
        if (fd < 0)
            fd = ::open(mappingPath(obj.id_).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        void* p = MAP_FAILED;
        // The size is nonzero only for mappings, because the other types reach here with 0 and
        // returned above.
        if (fd >= 0 && size > 0)
            p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (fd >= 0)
            ::close(fd);
        if (size > 0 && p == MAP_FAILED) {
            // close() gives back the holder slot taken above before the error is recorded.
            obj.close();
            obj.error_ = make_error_code(errc::SystemError);
            return;
        }
        obj.view_ = size > 0 ? p : nullptr;
        obj.viewSize_ = size;
    }

    // Unmaps the view, then under the lock drops one handle. When this process's last handle goes
    // and it still owns the mutex, the mutex is marked abandoned and waiters are woken. The row is
    // freed once no holder remains. A stale handle only has its fields reset.
    static void close(Object& obj)
    {
        if (obj.view_) {
            ::munmap(obj.view_, obj.viewSize_);
            obj.view_ = nullptr;
            obj.viewSize_ = 0;
        }
        if (obj.row_ < 0)
            return;
        Segment* s = segment();
        const ProcessKey self = selfKey();
        TableLock lock(s);
        if (rowOk(s, obj)) {
            ObjectRow& o = s->objects[obj.row_];
            bool anyLeft = false;
            for (auto& h : o.holders) {
                const std::int32_t pid = h.pid.load();
                if (pid == self.pid && h.pidStart == self.start) {
                    if (h.handles > 1) {
                        --h.handles;
                    } else {
                        if (o.type == ObjectType::Mutex && o.ownerPid == self.pid && o.ownerStart == self.start) {
                            // The process lets go of a mutex it still owns:
                            // the next waiter gets it abandoned.
                            o.ownerPid = 0;
                            o.recursion = 0;
                            o.abandoned = 1;
                            bump(s->header.objSeq, s->header.objWaiters);
                        }
                        h.pid.store(0);
                        continue;
                    }
                }
                // Counts other processes' slots, and this process's slot while it still has
                // handles.
                if (h.pid.load() != 0)
                    anyLeft = true;
            }
            if (!anyLeft)
                freeObjectRow(s, obj.row_);
        }
        obj.row_ = -1;
        obj.id_ = 0;
    }

    // Runs f under the lock only for a live row that matches the handle, and returns f's result. A
    // closed or stale handle gives false.
    template <class F>
    static bool modify(Object& obj, F f)
    {
        Segment* s = segment();
        if (!s || obj.row_ < 0)
            return false;
        TableLock lock(s);
        if (!rowOk(s, obj))
            return false;
        return f(s, s->objects[obj.row_]);
    }

    // Fails at once for an empty list, more than 64 objects, a null, closed or mapping handle, or,
    // when all must be taken, the same row listed twice. Each pass rechecks every handle and
    // evaluates every object under the lock, then either takes what it may or sleeps on objSeq
    // until a change or the slice ends.
    static WaitResult wait(std::span<Object* const> objects, bool all, std::chrono::milliseconds timeout,
                           int* index)
    {
        if (index)
            *index = -1;
        Segment* s = segment();
        if (!s || objects.empty() || objects.size() > 64)
            return WaitResult::Failed;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const Object* o = objects[i];
            if (!o || o->row_ < 0 || o->type_ == static_cast<int>(ObjectType::Mapping))
                return WaitResult::Failed;
            if (all)
                for (std::size_t j = 0; j < i; ++j)
                    if (objects[j]->row_ == o->row_)
                        return WaitResult::Failed;
        }
        const ProcessKey self = selfKey();
        const std::int32_t tid = threadId();
        const bool forever = timeout.count() < 0;
        const auto deadline = Clock::now() + (forever ? std::chrono::milliseconds(0) : timeout);
        // Starts two intervals back, so the first pass already checks mutex owners.
        auto lastOwnerCheck = Clock::now() - 2 * kOwnerCheckInterval;
        std::vector<Avail> avail(objects.size());

        TableLock lock(s);
        for (;;) {
            bool haveMutex = false;
            const auto now = Clock::now();
            const bool checkOwner = now - lastOwnerCheck >= kOwnerCheckInterval;
            if (checkOwner)
                lastOwnerCheck = now;
            for (std::size_t i = 0; i < objects.size(); ++i) {
                if (!rowOk(s, *objects[i]))
                    return WaitResult::Failed;
                const ObjectRow& o = s->objects[objects[i]->row_];
                haveMutex = haveMutex || o.type == ObjectType::Mutex;
                avail[i] = available(o, self, tid, checkOwner);
            }
            // Takes the lowest-indexed available object. Example: availability No, Yes, Abandoned
            // gives index 1 and Signalled.
            if (!all) {
                for (std::size_t i = 0; i < objects.size(); ++i) {
                    if (avail[i] == Avail::No)
                        continue;
                    acquire(s->objects[objects[i]->row_], self, tid);
                    if (index)
                        *index = static_cast<int>(i);
                    return avail[i] == Avail::Abandoned ? WaitResult::Abandoned : WaitResult::Signalled;
                }
            } else if (std::none_of(avail.begin(), avail.end(), [](Avail a) { return a == Avail::No; })) {
                for (Object* o : objects)
                    acquire(s->objects[o->row_], self, tid);
                const bool abandoned =
                    std::any_of(avail.begin(), avail.end(), [](Avail a) { return a == Avail::Abandoned; });
                return abandoned ? WaitResult::Abandoned : WaitResult::Signalled;
            }
            auto slice = std::chrono::milliseconds(-1);
            if (!forever) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
                if (left.count() <= 0)
                    return WaitResult::Timeout;
                slice = left;
            }
            // An owner that dies without a wake-up is noticed at the next slice.
            if (haveMutex && (slice.count() < 0 || slice > kOwnerCheckInterval))
                slice = kOwnerCheckInterval;
            // The waiter count is raised and objSeq read before unlocking. A bump after the unlock
            // changes objSeq, so futexWait returns at once instead of sleeping through the
            // wake-up.
            s->header.objWaiters.fetch_add(1);
            const std::uint32_t seen = s->header.objSeq.load();
            lock.unlock();
            futexWait(s->header.objSeq, seen, slice);
            // After waking, everything is evaluated again: another waiter may have taken the
            // object, or the row may have been freed, which rowOk turns into Failed.
            lock.relock();
            s->header.objWaiters.fetch_sub(1);
        }
    }
};

// Delegates to move assignment.
Object::Object(Object&& other) noexcept { *this = std::move(other); }

// Closes whatever this handle held first, then takes the other's fields. The source is left with
// row -1 and no view, so its destructor leaves the row and mapping alone.
Object& Object::operator=(Object&& other) noexcept
{
    if (this != &other) {
        close();
        row_ = std::exchange(other.row_, -1);
        id_ = std::exchange(other.id_, 0);
        type_ = std::exchange(other.type_, 0);
        existed_ = std::exchange(other.existed_, false);
        error_ = std::exchange(other.error_, {});
        view_ = std::exchange(other.view_, nullptr);
        viewSize_ = std::exchange(other.viewSize_, 0);
    }
    return *this;
}

Object::~Object() { close(); }

void Object::close() { Access::close(*this); }

Mutex Mutex::create(std::string_view name, bool initialOwner)
{
    Mutex m;
    Access::create(m, name, ObjectType::Mutex, true, 0, [&](ObjectRow& o, const ProcessKey& self) {
        if (initialOwner) {
            o.ownerStart = self.start;
            o.ownerTid = threadId();
            o.ownerPid = self.pid;
            o.recursion = 1;
        }
    });
    return m;
}

Mutex Mutex::open(std::string_view name)
{
    Mutex m;
    Access::create(m, name, ObjectType::Mutex, false, 0, [](ObjectRow&, const ProcessKey&) {});
    return m;
}

WaitResult Mutex::wait(std::chrono::milliseconds timeout)
{
    Object* self = this;
    return Access::wait({&self, 1}, false, timeout, nullptr);
}

// Only the owning thread of the owning process may release. Each successful wait adds one level of
// recursion. The mutex becomes free, and waiters are woken, only when the count reaches zero.
bool Mutex::release()
{
    const ProcessKey self = selfKey();
    const std::int32_t tid = threadId();
    return Access::modify(*this, [&](Segment* s, ObjectRow& o) {
        if (!ownsMutex(o, self, tid))
            return false;
        if (--o.recursion == 0) {
            o.ownerPid = 0;
            o.ownerTid = 0;
            o.ownerStart = 0;
            bump(s->header.objSeq, s->header.objWaiters);
        }
        return true;
    });
}

// When the name already exists, the existing event keeps its reset mode and state, because init
// runs only on creation.
Event Event::create(std::string_view name, Reset reset, bool initiallySet)
{
    Event e;
    Access::create(e, name, ObjectType::Event, true, 0, [&](ObjectRow& o, const ProcessKey&) {
        o.manual = reset == Reset::Manual ? 1 : 0;
        o.signalled = initiallySet ? 1 : 0;
    });
    return e;
}

Event Event::open(std::string_view name)
{
    Event e;
    Access::create(e, name, ObjectType::Event, false, 0, [](ObjectRow&, const ProcessKey&) {});
    return e;
}

bool Event::set()
{
    return Access::modify(*this, [](Segment* s, ObjectRow& o) {
        o.signalled = 1;
        bump(s->header.objSeq, s->header.objWaiters);
        return true;
    });
}

// No wake-up is needed: clearing the signal can release no waiter.
bool Event::reset()
{
    return Access::modify(*this, [](Segment*, ObjectRow& o) {
        o.signalled = 0;
        return true;
    });
}

WaitResult Event::wait(std::chrono::milliseconds timeout)
{
    Object* self = this;
    return Access::wait({&self, 1}, false, timeout, nullptr);
}

// Rejects a maximum below 1 or an initial count outside 0..maximum before touching the table. An
// existing semaphore keeps its own counts.
Semaphore Semaphore::create(std::string_view name, int initial, int maximum)
{
    Semaphore sem;
    if (maximum <= 0 || initial < 0 || initial > maximum) {
        sem.error_ = std::make_error_code(std::errc::invalid_argument);
        return sem;
    }
    Access::create(sem, name, ObjectType::Semaphore, true, 0, [&](ObjectRow& o, const ProcessKey&) {
        o.count = initial;
        o.maximum = maximum;
    });
    return sem;
}

Semaphore Semaphore::open(std::string_view name)
{
    Semaphore sem;
    Access::create(sem, name, ObjectType::Semaphore, false, 0, [](ObjectRow&, const ProcessKey&) {});
    return sem;
}

bool Semaphore::release(int n, int* previous)
{
    return Access::modify(*this, [&](Segment* s, ObjectRow& o) {
        // Compares against maximum - n so count + n is never formed when it would overflow.
        // Example: maximum 5, count 4, n 2 gives 4 > 3 and fails without changing the count.
        if (n <= 0 || o.count > o.maximum - n)
            return false;
        if (previous)
            *previous = o.count;
        o.count += n;
        bump(s->header.objSeq, s->header.objWaiters);
        return true;
    });
}

WaitResult Semaphore::wait(std::chrono::milliseconds timeout)
{
    Object* self = this;
    return Access::wait({&self, 1}, false, timeout, nullptr);
}

FileMapping FileMapping::create(std::string_view name, std::size_t size)
{
    FileMapping m;
    // Only a creation needs a size. Opening an existing name uses the stored size instead.
    if (size == 0) {
        m.error_ = std::make_error_code(std::errc::invalid_argument);
        return m;
    }
    Access::create(m, name, ObjectType::Mapping, true, size, [](ObjectRow&, const ProcessKey&) {});
    return m;
}

FileMapping FileMapping::open(std::string_view name)
{
    FileMapping m;
    Access::create(m, name, ObjectType::Mapping, false, 0, [](ObjectRow&, const ProcessKey&) {});
    return m;
}

// The index stays -1 unless an object was taken.
WaitAny waitAny(std::span<Object* const> objects, std::chrono::milliseconds timeout)
{
    int index = -1;
    const WaitResult r = Access::wait(objects, false, timeout, &index);
    return {r, index};
}

WaitResult waitAll(std::span<Object* const> objects, std::chrono::milliseconds timeout)
{
    return Access::wait(objects, true, timeout, nullptr);
}

} // namespace platform::kobj
