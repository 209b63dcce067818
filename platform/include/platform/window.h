#pragma once
// Windows and window messages between threads and processes of one user.
//
// A window is a message target with a 32-bit handle unique among the user's
// processes, a class name, a title and a handler, owned by the thread that
// created it. That thread serves it from its loop (MessageLoop, or the Qt
// event loop once the Qt glue is installed). A send to a window of the
// calling thread is a direct call; every other send travels over the owner
// thread's port, a Unix socket in the runtime folder, and the sender keeps
// serving sends to its own windows while it waits for the reply.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/types.h>

#include "platform/export.h"

namespace platform {

using Handle = std::int32_t;

inline constexpr std::uint32_t WM_COPYDATA = 0x004A;
inline constexpr std::uint32_t WM_USER = 0x0400;
// The largest WM_COPYDATA block that may cross a port.
inline constexpr std::size_t kMaxCopyData = 256 * 1024;

enum class Origin : std::uint8_t { SameThread, OtherThread, OtherProcess };

struct CopyData {
    std::uintptr_t dwData = 0;
    std::span<const std::byte> bytes;
};

// One message as a handler sees it. The WM_COPYDATA bytes are valid only
// until the handler returns; the receiver copies what it keeps.
class Message {
public:
    std::uint32_t msg = 0;
    std::intptr_t wParam = 0;
    std::intptr_t lParam = 0;
    Origin origin = Origin::SameThread;
    pid_t senderPid = 0;

    const CopyData* copyData() const { return hasCopyData ? &copy : nullptr; }
    // lParam as a pointer, only in a direct call on the window's own thread.
    template <class T>
    T* pointer() const
    {
        return origin == Origin::SameThread ? reinterpret_cast<T*>(lParam) : nullptr;
    }

    CopyData copy;
    bool hasCopyData = false;
};

using Handler = std::function<std::intptr_t(const Message&)>;

struct WindowOptions {
    std::string className;   // at most 63 bytes of UTF-8
    std::string title;       // at most 191 bytes
    bool topLevel = true;    // top-level windows can be found and reached by other processes
};

namespace detail {
struct WindowImpl;
}

// Owner of a window; move-only. Its methods belong to the owner thread.
class KIV_PLATFORM_API Window {
public:
    Window() = default;
    // Creating a window on a thread with no loop to serve it aborts.
    static Window create(WindowOptions options, Handler handler);

    Window(Window&&) noexcept;
    Window& operator=(Window&&) noexcept;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    bool valid() const;
    std::error_code error() const { return error_; }
    Handle handle() const;
    bool setTitle(std::string_view title);
    void destroy();

private:
    std::shared_ptr<detail::WindowImpl> impl_;
    std::error_code error_;
};

// First live top-level window whose class and title match, ignoring ASCII
// case; an absent argument matches anything. 0 when there is none.
KIV_PLATFORM_API Handle findWindow(std::optional<std::string_view> className,
                                   std::optional<std::string_view> title);
KIV_PLATFORM_API bool isWindow(Handle h);
KIV_PLATFORM_API pid_t windowProcessId(Handle h);   // 0 when unknown or dead

enum class SendStatus { Ok, InvalidWindow, TargetDied, Timeout, TooLarge, HandlerFailed };

struct SendOutcome {
    std::intptr_t result = 0;
    SendStatus status = SendStatus::Ok;
};

struct SendOptions {
    std::chrono::milliseconds timeout{0};   // 0 = wait for the reply without limit
    bool serveIncoming = true;              // false: serve nothing while waiting
};

// The handler's result; 0 on any failure.
KIV_PLATFORM_API std::intptr_t sendMessage(Handle h, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam);
KIV_PLATFORM_API SendOutcome sendMessageEx(Handle h, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam,
                                           SendOptions options = {});
KIV_PLATFORM_API SendOutcome sendCopyData(Handle to, std::intptr_t wParam, std::uintptr_t dwData,
                                          std::span<const std::byte> bytes, SendOptions options = {});
namespace detail {
struct AsyncSenderImpl;
}

// Sends that one thread starts now and collects later, so that it keeps many
// windows busy at once without a thread per window. start() writes what the
// window's connection takes at once and keeps the rest, which later waits
// write as the socket makes room: a window whose thread has stopped reading
// holds up no other. A send has no time-out of its own: it finishes when the
// window answers it, or fails when the window, its thread or its connection
// is gone (the owner judges a long wait by its own clock). Sends to the
// windows of one thread travel on one connection in the order started, so
// each window gets its messages in that order. It keeps connections of its
// own, and its waits serve none of the thread's windows (as a send with
// serveIncoming = false). A send to a window of the calling thread is a
// direct call, made in start().
//
// One thread waits; any thread may start sends (each start is written at
// once, under the object's own lock, and a send that fails at once ends the
// waiting thread's wait), so a thread that has a message ready writes it
// itself instead of waking the waiting thread to do so.
//
// With an answer delay, the waiting thread does not wait on the answers of
// the sends that startOnOpen wrote on the way: those that have come are
// collected together that long after the first such send since the last
// collection (and when a wait's time is up), not when a wake-up or a write
// ends the wait. Such an answer then wakes nobody, so the answering
// window's thread pays a plain write for it, and the waiting thread wakes
// once for many answers; the send is handed out up to that much later. The
// answers of the other starts wake the waiting thread as they come, and a
// connection that breaks is seen at once.
class KIV_PLATFORM_API AsyncSender {
public:
    using Id = std::uint64_t;
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Finished {
        Id id = 0;
        SendOutcome outcome;
    };

    explicit AsyncSender(std::chrono::milliseconds answerDelay = std::chrono::milliseconds(0));
    // Closes its connections; sends not finished yet are given up.
    ~AsyncSender();
    AsyncSender(const AsyncSender&) = delete;
    AsyncSender& operator=(const AsyncSender&) = delete;

    // Starts a send of a message without a block. A send that fails at once
    // (unknown window, a block too large) finishes at once: the next wait
    // hands it out.
    Id start(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam);
    // Starts a WM_COPYDATA send; the bytes are copied where the socket does
    // not take them at once.
    Id startCopyData(Handle to, std::intptr_t wParam, std::uintptr_t dwData, std::span<const std::byte> bytes);
    // Either of the above (`bytes` only with WM_COPYDATA), but only on a
    // connection this sender already has to the window's port: 0, with
    // nothing done, where it would first have to look the window up and
    // connect, so the calling thread never waits for that.
    Id startOnOpen(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam, std::uintptr_t dwData,
                   std::span<const std::byte> bytes);
    // Waits until a started send has finished, wake() is called or `until`
    // passes, and appends every finished send to `out`.
    void wait(std::vector<Finished>& out, TimePoint until);
    // From any thread: ends the wait going on, or else the next one, at once.
    void wake();
    // From any thread: as wake(), and that wait collects the answers that
    // have come without waiting for the answer delay; those still to come
    // end waits as they come, until the next send on the way.
    void collectNow();
    // Sends started and not handed out by a wait yet.
    std::size_t unfinished() const;

private:
    std::unique_ptr<detail::AsyncSenderImpl> impl_;
};

// Queues the message for the window's thread and returns; false when it
// cannot be queued (unknown window, full queue, WM_COPYDATA).
KIV_PLATFORM_API bool postMessage(Handle h, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam);
// Inside the handler of a send from another thread or process: answers the
// sender now. False in a direct call, outside a handler and the second time.
KIV_PLATFORM_API bool replyMessage(std::intptr_t result);
KIV_PLATFORM_API bool inSendMessage();
// Whether sends to the calling thread's windows have come in and wait to be
// handled (GetQueueStatus with QS_SENDMESSAGE): what was read in one go is
// handled one send after another, so a handler that finds none waiting is
// the last of them.
KIV_PLATFORM_API bool sendsWaiting();
// Ends the calling thread's loop with `code`.
KIV_PLATFORM_API void postQuitMessage(int code);
// Waits until fd is readable, serving sends to the calling thread's windows
// meanwhile; true when fd became readable, false on time-out.
KIV_PLATFORM_API bool waitServing(int fd, std::chrono::milliseconds timeout);

} // namespace platform
