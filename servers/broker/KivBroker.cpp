// KivBroker: a stand-in broker module for the servers numbered 900 and
// above, so the communication process can be run and tested with one. The
// server list names it "KivBroker.dll" (libKivBroker.so beside the programs).
//
// It answers on a thread of its own, as a firm's module does: every request
// (Rq) is answered with result 0, the message "OK" and its own data; every
// subscription (Sb) gets a push every KIV_BROKER_PUSH_MS milliseconds
// (default 1000) whose data is the subject and a running number, until it is
// cancelled (Sbc). TR ids and subjects are passed back zero-terminated,
// without their blanks. A login succeeds for any user name that is not
// empty. A new registration of the callback starts afresh. PushRounds, an
// export of its own, counts the rounds of pushes it has finished, for tests
// that must know it has called back since some moment.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "BrokerModule.h"

#define KIV_BROKER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace std::chrono_literals;

std::string trimmed(const char* text, std::size_t width)
{
    std::string_view s(text, width);
    s = s.substr(0, s.find('\0'));
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s);
}

std::chrono::milliseconds pushPeriod()
{
    const char* value = std::getenv("KIV_BROKER_PUSH_MS");
    const long ms = value ? std::strtol(value, nullptr, 10) : 0;
    return ms >= 1 && ms <= 60000 ? std::chrono::milliseconds(ms) : 1000ms;
}

class Broker {
public:
    ~Broker()
    {
        {
            std::lock_guard guard(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_worker.joinable())
            m_worker.join();
    }

    void registerCallback(comproc::KivCallbackProvider provider, int server)
    {
        comproc::IKivComInterface* callback = nullptr;
        if (!provider || provider(server, &callback) != 1)
            callback = nullptr;
        std::lock_guard guard(m_lock);
        m_callback = callback;
        m_replies.clear();
        m_subscriptions.clear();
        m_sequence = 0;
    }

    void start()
    {
        std::lock_guard guard(m_lock);
        m_period = pushPeriod();
        if (!m_worker.joinable())
            m_worker = std::thread([this] { run(); });
    }

    void request(int key, std::string data)
    {
        {
            std::lock_guard guard(m_lock);
            m_replies.push_back({key, std::move(data)});
        }
        m_wake.notify_all();
    }

    void subscribe(std::string trId, std::string subject)
    {
        std::lock_guard guard(m_lock);
        for (const auto& s : m_subscriptions)
            if (s.first == trId && s.second == subject)
                return;
        m_subscriptions.emplace_back(std::move(trId), std::move(subject));
    }

    void unsubscribe(const std::string& trId, const std::string& subject)
    {
        std::lock_guard guard(m_lock);
        std::erase_if(m_subscriptions, [&](const auto& s) { return s.first == trId && s.second == subject; });
    }

    long rounds()
    {
        std::lock_guard guard(m_lock);
        return m_rounds;
    }

private:
    struct Reply {
        int key;
        std::string data;
    };

    void run()
    {
        std::unique_lock lock(m_lock);
        auto nextPush = std::chrono::steady_clock::now() + m_period;
        while (!m_stopping) {
            m_wake.wait_until(lock, nextPush, [this] { return m_stopping || !m_replies.empty(); });
            if (m_stopping)
                break;
            // The callback is called without the lock, so the process may
            // call the exports meanwhile.
            comproc::IKivComInterface* const callback = m_callback;
            if (!m_replies.empty()) {
                const Reply reply = std::move(m_replies.front());
                m_replies.pop_front();
                lock.unlock();
                if (callback)
                    callback->OnReply(reply.key, 0, "OK", static_cast<int>(reply.data.size()), reply.data.data());
                lock.lock();
                continue;
            }
            if (std::chrono::steady_clock::now() < nextPush)
                continue;
            nextPush = std::chrono::steady_clock::now() + m_period;
            const auto subscriptions = m_subscriptions;
            const long sequence = ++m_sequence;
            lock.unlock();
            for (const auto& [trId, subject] : subscriptions) {
                const std::string data = subject + " " + std::to_string(sequence);
                if (callback)
                    callback->OnPush(0, trId.c_str(), subject.c_str(), static_cast<int>(data.size()), data.data());
            }
            lock.lock();
            ++m_rounds;
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    comproc::IKivComInterface* m_callback = nullptr;
    std::deque<Reply> m_replies;
    std::vector<std::pair<std::string, std::string>> m_subscriptions;
    std::chrono::milliseconds m_period = 1000ms;
    long m_sequence = 0;
    long m_rounds = 0;   // rounds of pushes finished since the start
    bool m_stopping = false;
    std::thread m_worker;
};

Broker& broker()
{
    static Broker instance;
    return instance;
}

} // namespace

KIV_BROKER_EXPORT void RegCallBack(int server, comproc::KivCallbackProvider provider)
{
    broker().registerCallback(provider, server);
}

KIV_BROKER_EXPORT void Start()
{
    broker().start();
}

KIV_BROKER_EXPORT int Login(const char* userId, const char*, const char*)
{
    return userId && *userId ? 1 : 0;
}

KIV_BROKER_EXPORT void Logout() {}

KIV_BROKER_EXPORT long PushRounds()
{
    return broker().rounds();
}

KIV_BROKER_EXPORT void Rq(int, const char* trId, const char*, const char* data, int length, int requestKey)
{
    if (!trId || length < 0 || (length > 0 && !data))
        return;
    broker().request(requestKey, std::string(data, static_cast<std::size_t>(length)));
}

KIV_BROKER_EXPORT void Sb(int, const char* trId, const char* subject, const char*, int, int)
{
    if (trId && subject)
        broker().subscribe(trimmed(trId, 8), trimmed(subject, 32));
}

KIV_BROKER_EXPORT void Sbc(int, const char* trId, const char* subject, const char*, int, int)
{
    if (trId && subject)
        broker().unsubscribe(trimmed(trId, 8), trimmed(subject, 32));
}
