#pragma once
// Named kernel objects shared by every process of the user: mutexes, manual-
// and auto-reset events, semaphores and file mappings. A name belongs to a
// live object for as long as some live process holds a handle to it; a
// process that ends, also by a crash, releases its holds, and its owned
// mutexes become abandoned.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <system_error>

#include "platform/export.h"

namespace platform::kobj {

inline constexpr std::chrono::milliseconds Infinite{-1};

enum class WaitResult { Signalled, Abandoned, Timeout, Failed };

// A handle to a named object; RAII and move-only. Closing the last handle
// of the last holding process frees the name.
class KIV_PLATFORM_API Object {
public:
    Object() = default;
    Object(Object&& other) noexcept;
    Object& operator=(Object&& other) noexcept;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    explicit operator bool() const { return row_ >= 0; }
    bool alreadyExisted() const { return existed_; }
    std::error_code error() const { return error_; }
    void close();

protected:
    friend struct Access;
    int row_ = -1;
    std::uint64_t id_ = 0;
    int type_ = 0;
    bool existed_ = false;
    std::error_code error_;
    void* view_ = nullptr;
    std::size_t viewSize_ = 0;
};

class KIV_PLATFORM_API Mutex : public Object {
public:
    // initialOwner applies only when this call creates the mutex.
    static Mutex create(std::string_view name, bool initialOwner = false);
    static Mutex open(std::string_view name);
    WaitResult wait(std::chrono::milliseconds timeout = Infinite);
    bool release();   // false unless the calling thread owns it
};

class KIV_PLATFORM_API Event : public Object {
public:
    enum class Reset { Manual, Auto };
    static Event create(std::string_view name, Reset reset, bool initiallySet);
    static Event open(std::string_view name);
    bool set();
    bool reset();
    WaitResult wait(std::chrono::milliseconds timeout = Infinite);
};

class KIV_PLATFORM_API Semaphore : public Object {
public:
    static Semaphore create(std::string_view name, int initial, int maximum);
    static Semaphore open(std::string_view name);
    // Fails, changing nothing, when the count would pass the maximum.
    bool release(int n = 1, int* previous = nullptr);
    WaitResult wait(std::chrono::milliseconds timeout = Infinite);
};

// A zero-filled block shared by name; the view is valid while this handle is.
class KIV_PLATFORM_API FileMapping : public Object {
public:
    static FileMapping create(std::string_view name, std::size_t size);
    static FileMapping open(std::string_view name);
    std::span<std::byte> view() const { return {static_cast<std::byte*>(view_), viewSize_}; }
};

struct WaitAny {
    WaitResult result;
    int index;   // the lowest signalled index, -1 on time-out or failure
};

// Waits until one of the objects is signalled and acquires it.
KIV_PLATFORM_API WaitAny waitAny(std::span<Object* const> objects, std::chrono::milliseconds timeout);
// Acquires all the objects at one instant, or none of them.
KIV_PLATFORM_API WaitResult waitAll(std::span<Object* const> objects, std::chrono::milliseconds timeout);

} // namespace platform::kobj
