#pragma once
// Windows on threads of their own that play the communication process and
// the log viewer for the client library's tests.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ComMessages.h"
#include "platform/message_loop.h"
#include "platform/text.h"
#include "platform/window.h"
#include "window_thread.h"

namespace clienttest {

using Bytes = std::vector<std::uint8_t>;

// What a fake window received.
struct Received {
    std::uint32_t msg = 0;
    std::intptr_t wParam = 0, lParam = 0;
    std::uintptr_t dwData = 0;
    Bytes bytes;
};

// A window with the given title, served by a thread of its own. `onMessage`
// runs on that thread and gives the answer; everything received is kept.
class FakeWindow {
public:
    using OnMessage = std::function<std::intptr_t(const Received&)>;
    static constexpr std::uint32_t kRunTask = platform::WM_USER + 77;

    explicit FakeWindow(std::string title, OnMessage onMessage = {})
        : onMessage_(std::move(onMessage)),
          window_({"FakeWindow", std::move(title)}, [this](const platform::Message& m) { return handle(m); })
    {
    }

    platform::Handle handle() const { return window_.handle(); }
    void setOnMessage(OnMessage m)
    {
        std::lock_guard lock(mutex_);
        onMessage_ = std::move(m);
    }

    std::vector<Received> received() const
    {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::size_t count() const
    {
        std::lock_guard lock(mutex_);
        return received_.size();
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        received_.clear();
    }
    // Waits until `pred` holds for what the window received; false at the
    // time-out.
    bool waitFor(const std::function<bool(const std::vector<Received>&)>& pred,
                 std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return pred(received_); });
    }

    // Runs the task on the window's thread, soon.
    void post(std::function<void()> task)
    {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        platform::postMessage(window_.handle(), kRunTask, 0, 0);
    }

private:
    std::intptr_t handle(const platform::Message& m)
    {
        if (m.msg == kRunTask) {
            std::function<void()> task;
            {
                std::lock_guard lock(mutex_);
                if (tasks_.empty())
                    return 0;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
            return 0;
        }
        Received r;
        r.msg = m.msg;
        r.wParam = m.wParam;
        r.lParam = m.lParam;
        if (const platform::CopyData* cd = m.copyData()) {
            r.dwData = cd->dwData;
            const auto* p = reinterpret_cast<const std::uint8_t*>(cd->bytes.data());
            r.bytes.assign(p, p + cd->bytes.size());
        }
        OnMessage onMessage;
        {
            std::lock_guard lock(mutex_);
            received_.push_back(r);
            onMessage = onMessage_;
        }
        changed_.notify_all();
        return onMessage ? onMessage(r) : 0;
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    OnMessage onMessage_;
    std::vector<Received> received_;
    std::deque<std::function<void()>> tasks_;
    // Last, so that its thread ends before the members it uses go.
    kivtest::WindowThread window_;
};

// The log viewer: keeps every line, decoded to UTF-8.
class FakeLogViewer {
public:
    using Lines = std::vector<std::string>;
    static constexpr std::chrono::milliseconds kWaitLimit{15000};

    FakeLogViewer() : window_("KivLogView") {}
    Lines lines() const { return decode(window_.received()); }
    bool has(const std::string& line) const
    {
        const Lines got = lines();
        return std::find(got.begin(), got.end(), line) != got.end();
    }
    // A traced program waits only briefly for the viewer's answer and goes
    // on: a line it traced may come in later. These wait for what is
    // expected; false at the time-out.
    bool waitFor(const std::function<bool(const Lines&)>& pred, std::chrono::milliseconds timeout = kWaitLimit) const
    {
        return window_.waitFor([&](const std::vector<Received>& got) { return pred(decode(got)); }, timeout);
    }
    bool waitForLine(const std::string& line, std::chrono::milliseconds timeout = kWaitLimit) const
    {
        return waitFor([&](const Lines& got) { return std::find(got.begin(), got.end(), line) != got.end(); },
                       timeout);
    }
    const FakeWindow& window() const { return window_; }

private:
    static Lines decode(const std::vector<Received>& got)
    {
        Lines out;
        for (const Received& r : got)
            if (r.msg == platform::WM_COPYDATA)
                out.push_back(platform::text::cp949ToUtf8(std::string(r.bytes.begin(), r.bytes.end())));
        return out;
    }

    FakeWindow window_;
};

// A reply block: the 172-byte header (subject, result code, message) and data.
inline Bytes replyBlock(const std::string& subject, const std::string& code, const std::string& message,
                        const Bytes& data = {})
{
    Bytes block(comproc::hdr::ReplySize, ' ');
    auto put = [&](std::size_t at, std::size_t size, const std::string& text) {
        std::memcpy(block.data() + at, text.data(), std::min(size, text.size()));
    };
    put(comproc::hdr::Subject, comproc::hdr::SubjectSize, subject);
    put(comproc::hdr::ResultCode, comproc::hdr::ResultCodeSize, code);
    put(comproc::hdr::ResultMessage, comproc::hdr::ResultMessageSize, message);
    if (message.size() < comproc::hdr::ResultMessageSize)
        block[comproc::hdr::ResultMessage + message.size()] = 0;
    block.insert(block.end(), data.begin(), data.end());
    return block;
}

// Sends a block to the client's window from the calling thread.
inline std::intptr_t sendBlock(platform::Handle to, std::intptr_t wParam, std::uintptr_t code, const Bytes& block)
{
    return platform::sendCopyData(to, wParam, code, std::as_bytes(std::span<const std::uint8_t>(block))).result;
}

} // namespace clienttest
