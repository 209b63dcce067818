#pragma once
// The communication process with a stand-in main window: one window thread
// that handles client messages, posts and sends one at a time (ReplyMessage
// releases a client early), and client windows that record what reaches
// them.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <platform/text.h>

#include "ComProcess.h"
#include "FakeClientWindows.h"

namespace comproc::test {

using namespace std::chrono_literals;

class WindowThread : public IProcessWindow, public FakeClientWindows {
public:
    WindowThread() : m_thread([this] { run(); }) {}
    ~WindowThread() override { stop(); }

    void stop()
    {
        {
            std::lock_guard guard(m_lock);
            if (m_stopped)
                return;
            m_stopped = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void attach(CComProcess* process) { m_process = process; }

    // A client's SendMessage of WM_COPYDATA; the result, or -999 on time-out.
    std::intptr_t clientSend(Handle from, std::uintptr_t code, const Packet& block)
    {
        return call([=, this] { return m_process->windowProc(WM_COPYDATA, from, 0, code, block); });
    }
    std::intptr_t control(Handle from, std::intptr_t lParam)
    {
        return call([=, this] { return m_process->windowProc(WM_COMM_CONTROL, from, lParam); });
    }
    // One second of the process's timer, on the window thread.
    void tick()
    {
        call([this] {
            m_process->tick();
            return std::intptr_t(0);
        });
    }

    // IProcessWindow
    bool post(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) override
    {
        enqueue([=, this] { return m_process->windowProc(msg, wParam, lParam); });
        return true;
    }
    std::intptr_t send(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) override
    {
        if (std::this_thread::get_id() == m_thread.get_id())
            return m_process->windowProc(msg, wParam, lParam);
        return call([=, this] { return m_process->windowProc(msg, wParam, lParam); });
    }

    // The early answer releases the client's call.
    bool replyMessage(std::intptr_t result) override
    {
        if (m_current && !m_answered) {
            m_answered = true;
            m_current->set_value(result);
        }
        return true;
    }

    // Waits until `pred` holds for what the client windows received.
    bool waitFor(const std::function<bool(const std::vector<Sent>&)>& pred, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock lock(m_inboxLock);
        return m_inboxChanged.wait_for(lock, timeout, [&] { return pred(m_inbox); });
    }
    std::vector<Sent> inbox()
    {
        std::lock_guard guard(m_inboxLock);
        return m_inbox;
    }
    void clearInbox()
    {
        std::lock_guard guard(m_inboxLock);
        m_inbox.clear();
    }

private:
    using Task = std::function<std::intptr_t()>;
    struct Item {
        Task task;
        std::shared_ptr<std::promise<std::intptr_t>> result;
    };

    std::intptr_t call(Task task)
    {
        auto result = std::make_shared<std::promise<std::intptr_t>>();
        auto future = result->get_future();
        {
            std::lock_guard guard(m_lock);
            m_queue.push_back({std::move(task), result});
        }
        m_wake.notify_all();
        if (future.wait_for(20s) != std::future_status::ready)
            return -999;
        return future.get();
    }
    void enqueue(Task task)
    {
        {
            std::lock_guard guard(m_lock);
            m_queue.push_back({std::move(task), nullptr});
        }
        m_wake.notify_all();
    }
    void run()
    {
        for (;;) {
            Item item;
            {
                std::unique_lock lock(m_lock);
                m_wake.wait(lock, [this] { return m_stopped || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                item = std::move(m_queue.front());
                m_queue.pop_front();
            }
            m_current = item.result;
            m_answered = false;
            const std::intptr_t r = item.task();
            if (m_current && !m_answered)
                m_current->set_value(r);
            m_current.reset();
        }
    }
    // What is queued for the client windows goes to the inbox, in order.
    void record(Sent s) override
    {
        {
            std::lock_guard guard(m_inboxLock);
            m_inbox.push_back(std::move(s));
        }
        m_inboxChanged.notify_all();
    }

    CComProcess* m_process = nullptr;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Item> m_queue;
    bool m_stopped = false;
    std::shared_ptr<std::promise<std::intptr_t>> m_current;
    bool m_answered = false;
    std::mutex m_inboxLock;
    std::condition_variable m_inboxChanged;
    std::vector<Sent> m_inbox;
    std::thread m_thread;
};

// Waits for a condition that no callback signals (a state seen from
// outside), checking it every few milliseconds up to the time-out.
inline bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 10s)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Matchers over a client's inbox.
inline bool isStatus(const Sent& s, Handle to, int server, int status)
{
    return s.kind == Sent::Plain && s.to == to && s.code == WM_COMM_STATUS && s.wParam == server && s.lParam == status;
}
inline bool isStatusText(const Sent& s, Handle to, int server, int status)
{
    return s.kind == Sent::CopyData && s.to == to && s.code == CD_STATUS && s.wParam == server
           && s.bytes.size() == StatusBlockSize && getInt32(s.bytes, 4) == status;
}
inline std::string statusText(const Sent& s)
{
    const std::string text(reinterpret_cast<const char*>(s.bytes.data() + 12), 80);
    return text.substr(0, text.find('\0'));
}
inline bool has(const std::vector<Sent>& inbox, const std::function<bool(const Sent&)>& pred)
{
    return std::any_of(inbox.begin(), inbox.end(), pred);
}
inline std::ptrdiff_t indexOf(const std::vector<Sent>& inbox, const std::function<bool(const Sent&)>& pred)
{
    const auto it = std::find_if(inbox.begin(), inbox.end(), pred);
    return it == inbox.end() ? -1 : it - inbox.begin();
}

// The configuration of a process whose login server listens on loopback,
// with two receive and two send threads.
inline CConfig loopbackConfig(int loginPort)
{
    CConfig config;
    config.serverIp = "127.0.0.1";
    config.serverPort = loginPort;
    config.waitTime = 5;
    config.threadRecv = 2;
    config.threadSend = 2;
    return config;
}

// Status texts in the wire code page.
inline ProcessHooks wireTextHooks()
{
    ProcessHooks hooks;
    hooks.toWireText = [](std::string_view t) { return platform::text::utf8ToCp949(t); };
    return hooks;
}

// A login block: GroupID, UserID, PassWd, PublicKey blank-padded.
inline Packet loginBlock(std::string_view user, std::string_view password = "pw", std::string_view group = "21")
{
    Packet b = blankPacket(LoginBlockSize);
    putText(b, 0, 4, group);
    putText(b, 4, 32, user);
    putText(b, 36, 20, password);
    putText(b, 56, 32, "CERT");
    return b;
}

} // namespace comproc::test
