// Push fan-out: pushes from the stand-in data server through the
// communication process (its connection, receive task, subscription table
// and delivery queues) to 1, 10 and 50 subscribed client windows, each on a
// thread of its own as real client windows are (every one is served by its
// own program's loop), and to 10 while one more subscribed window is stuck.
// Items are deliveries (one push reaching one window); p50 and p99 are the
// time from the stand-in server's send (before the push enters the
// communication process) to a window's handler. Every push is counted at
// every window: a lost one stops the run with an error. Pushes go one at a
// time (the next one leaves when every window has the one before), so a push
// never waits behind another and the rate is that of the whole path. The
// windows' own bookkeeping takes no lock, so the receiving side adds nothing
// but its wake-ups to the figures.
#include <benchmark/benchmark.h>

#include "bench_env.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <platform/message_loop.h>
#include <platform/window.h>

#include "ClientOutbox.h"
#include "ComProcess.h"
#include "PlatformLink.h"
#include "StandIn.h"

namespace {

using namespace comproc;
using Clock = std::chrono::steady_clock;

using kivbench::privateRuntime;

// The process with `threads` receive and send threads, its client windows
// reached through `outbox`.
std::unique_ptr<CComProcess> startProcess(CClientOutbox& outbox, CPlatformLink& link, int threads)
{
    CConfig config;
    config.threadRecv = threads;
    config.threadSend = threads;
    auto process = std::make_unique<CComProcess>(config, outbox, link);
    outbox.setOnGone([relay = process.get()](Handle window) { relay->protocol().removeWindow(window); });
    process->Initialize();
    return process;
}

class FanOut {
public:
    // `stuck`: one more subscribed window whose thread stops serving its
    // messages at the first push and stays so until the end of the run.
    explicit FanOut(int windows, bool stuck = false) : m_windows(windows)
    {
        privateRuntime();
        m_server.start();
        m_server.setPushMaker([](const std::string&, const std::string&, long) {
            const auto now = Clock::now().time_since_epoch().count();
            std::string data(sizeof now, '\0');
            std::memcpy(data.data(), &now, sizeof now);
            return data;
        });
        m_process = startProcess(m_outbox, m_link, 1);

        std::promise<platform::Handle> own;
        m_windowThread = std::thread([&] {
            platform::MessageLoop loop;
            m_windowLoop = &loop;
            auto window = platform::Window::create({"VEZCOM", "KIVCOM", true}, [this](const platform::Message& m) {
                return dispatchWindowMessage(*m_process, m);
            });
            m_link.setOwnWindow(window.handle());
            own.set_value(window.handle());
            loop.run();
        });
        m_processWindow = own.get_future().get();

        // One thread and loop per client window.
        m_clientsOf.resize(static_cast<std::size_t>(m_windows));
        for (int i = 0; i < m_windows; ++i) {
            Client& client = m_clientsOf[static_cast<std::size_t>(i)];
            client.latencies.reserve(1 << 16);
            std::promise<platform::Handle> made;
            client.thread = std::thread([&, i] {
                platform::MessageLoop loop;
                client.loop = &loop;
                auto window = platform::Window::create({"Client", "client" + std::to_string(i), true},
                                                       [this, &client](const platform::Message& m) {
                                                           return onClient(client, m);
                                                       });
                made.set_value(window.handle());
                loop.run();
            });
            m_clients.push_back(made.get_future().get());
        }
        if (stuck) {
            std::promise<platform::Handle> sleeper;
            m_stuckThread = std::thread([&] {
                platform::MessageLoop loop;
                m_stuckLoop = &loop;
                auto window = platform::Window::create({"Client", "stuck", true}, [this](const platform::Message& m) {
                    const platform::CopyData* copy = m.copyData();
                    if (m.msg == platform::WM_COPYDATA && copy && copy->dwData == CD_PUSH) {
                        std::unique_lock lock(m_lock);
                        m_arrived.wait(lock, [this] { return m_ending; });
                    }
                    return std::intptr_t(0);
                });
                sleeper.set_value(window.handle());
                loop.run();
            });
            m_stuck = sleeper.get_future().get();
        }

        m_process->servers().Start(301, "127.0.0.1", m_server.port(), {});
        const auto connected = Clock::now() + std::chrono::seconds(10);
        while (!(m_process->servers().find(301) && m_process->servers().find(301)->connected())
               && Clock::now() < connected)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Packet sb = blankPacket(hdr::RequestSize);
        setDataLength(sb, 0);
        setServerNo(sb, 301);
        setTrId(sb, "TRN02001");
        setSubject(sb, "005930");
        setSvcType(sb, SVC_SUBSCRIBE);
        for (const platform::Handle client : m_clients)
            platform::sendCopyData(m_processWindow, client, CD_SUBSCRIBE, std::as_bytes(std::span(sb)));
        if (m_stuck)
            platform::sendCopyData(m_processWindow, m_stuck, CD_SUBSCRIBE, std::as_bytes(std::span(sb)));
        // The process answers a subscription before it has finished with it
        // (a further subscriber is then handed the latest push). A message
        // sent after the subscriptions returns once they are all done, so no
        // push of the run meets a subscription half made.
        platform::sendMessage(m_processWindow, 0, 0, 0);
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (m_server.subscriptionCount() != 1 && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_ready = m_server.subscriptionCount() == 1;
    }

    ~FanOut()
    {
        {
            std::lock_guard guard(m_lock);
            m_ending = true;
        }
        m_arrived.notify_all();
        if (m_stuckThread.joinable()) {
            m_stuckLoop->quit();
            m_stuckThread.join();
        }
        m_process->servers().Finalize();
        for (Client& client : m_clientsOf) {
            client.loop->quit();
            client.thread.join();
        }
        m_windowLoop->quit();
        m_windowThread.join();
        m_outbox.stop();
        m_process.reset();
        m_server.stop();
    }

    bool ready() const { return m_ready; }

    // Sends `pushes` pushes one after another: the first from here, each
    // further one from the thread of the last window to receive the push
    // before it (so the measuring thread's own wake-up is not part of every
    // push). True when every window received every push within
    // the time-out.
    bool runPushes(long pushes)
    {
        {
            std::lock_guard guard(m_lock);
            m_batchEnd.store(m_delivered.load() + pushes * m_windows, std::memory_order_release);
            m_pushFailed = false;
        }
        if (m_server.pushNow() != 1)
            return false;
        std::unique_lock lock(m_lock);
        return m_arrived.wait_for(lock, std::chrono::seconds(30),
                                  [&] { return m_pushFailed || m_delivered.load() >= m_batchEnd.load(); })
               && !m_pushFailed;
    }

    // Called between runs, when every window has had every push.
    std::vector<double> takeLatencies()
    {
        std::vector<double> all;
        for (Client& client : m_clientsOf) {
            all.insert(all.end(), client.latencies.begin(), client.latencies.end());
            client.latencies.clear();
        }
        return all;
    }
    long delivered() const { return m_delivered.load(); }

private:
    struct Client {
        std::thread thread;
        platform::MessageLoop* loop = nullptr;
        // Written by the window's thread only; read after the run, whose
        // end the delivery count (release, then acquire) orders after it.
        std::vector<double> latencies;
    };

    std::intptr_t onClient(Client& client, const platform::Message& m)
    {
        const platform::CopyData* copy = m.copyData();
        if (m.msg != platform::WM_COPYDATA || !copy || copy->dwData != CD_PUSH || copy->bytes.size() < 96)
            return 0;
        Clock::rep sent;
        std::memcpy(&sent, copy->bytes.data() + 88, sizeof sent);
        const double us = std::chrono::duration<double, std::micro>(Clock::now().time_since_epoch()
                                                                    - Clock::duration(sent))
                              .count();
        client.latencies.push_back(us);
        const long delivered = m_delivered.fetch_add(1, std::memory_order_acq_rel) + 1;
        // The last window to get a push sends the next one.
        bool done = delivered >= m_batchEnd.load(std::memory_order_acquire);
        if (!done && delivered % m_windows == 0 && m_server.pushNow() != 1) {
            std::lock_guard guard(m_lock);
            m_pushFailed = true;
            done = true;
        }
        if (done) {
            std::lock_guard guard(m_lock);
            m_arrived.notify_all();
        }
        return 0;
    }

    const int m_windows;
    kivservers::DataServer m_server{301};
    CPlatformLink m_link;
    CClientOutbox m_outbox;
    std::unique_ptr<CComProcess> m_process;
    platform::MessageLoop* m_windowLoop = nullptr;
    std::thread m_windowThread;
    std::vector<Client> m_clientsOf;
    platform::MessageLoop* m_stuckLoop = nullptr;
    std::thread m_stuckThread;
    platform::Handle m_stuck = 0;
    bool m_ending = false;
    platform::Handle m_processWindow = 0;
    std::vector<platform::Handle> m_clients;
    bool m_ready = false;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::atomic<long> m_delivered{0};
    std::atomic<long> m_batchEnd{0};
    bool m_pushFailed = false;
};

void runFanout(benchmark::State& state, bool stuck)
{
    const int windows = static_cast<int>(state.range(0));
    FanOut fanOut(windows, stuck);
    if (!fanOut.ready()) {
        state.SkipWithError("subscription did not reach the server");
        return;
    }
    constexpr long BatchPushes = 20;
    long pushes = 0;
    for (auto _ : state) {
        if (!fanOut.runPushes(BatchPushes)) {
            state.SkipWithError("a push was lost");
            break;
        }
        pushes += BatchPushes;
    }
    std::vector<double> us = fanOut.takeLatencies();
    if (fanOut.delivered() != pushes * windows)
        state.SkipWithError("deliveries do not match pushes x windows");
    state.SetItemsProcessed(fanOut.delivered());
    if (!us.empty()) {
        std::sort(us.begin(), us.end());
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
}
void BM_PushFanout(benchmark::State& state)
{
    runFanout(state, false);
}
BENCHMARK(BM_PushFanout)->Arg(1)->Arg(10)->Arg(50)->UseRealTime()->MinTime(1.0);

// The same with one more subscribed window that stops serving its messages
// at the first push: the others' deliveries go on at the same rate.
void BM_PushFanoutWithStuckClient(benchmark::State& state)
{
    runFanout(state, true);
}
BENCHMARK(BM_PushFanoutWithStuckClient)->Arg(10)->UseRealTime()->MinTime(1.0);

// Requests of one client window to the version server while another
// window floods the market-data server, which has stopped reading: the
// message thread never waits for room in that server's send queue, so the
// requests go on as before. Items are requests; p50 and p99 are a request's
// round trip (from the client's SendMessage to the reply in its handler).
class Flooded {
public:
    Flooded()
    {
        privateRuntime();
        m_market.start();
        m_version.start();
        m_process = startProcess(m_outbox, m_link, 2);
        m_processWindow = startWindow(m_windowThread, m_windowLoop, "KIVCOM", [this](const platform::Message& m) {
            return dispatchWindowMessage(*m_process, m);
        });
        m_link.setOwnWindow(m_processWindow);
        m_client = startWindow(m_clientThread, m_clientLoop, "client", [this](const platform::Message& m) {
            const platform::CopyData* copy = m.copyData();
            if (m.msg == platform::WM_COPYDATA && copy && copy->dwData == CD_REPLY) {
                std::lock_guard guard(m_lock);
                m_replied = m.wParam;
                m_arrived.notify_all();
            }
            return std::intptr_t(0);
        });
        m_process->servers().Start(301, "127.0.0.1", m_market.port(), {});
        m_process->servers().Start(201, "127.0.0.1", m_version.port(), {});
        const auto connected = Clock::now() + std::chrono::seconds(10);
        const auto isConnected = [this](int server) {
            const auto connection = m_process->servers().find(server);
            return connection && connection->connected();
        };
        while (!(isConnected(301) && isConnected(201)) && Clock::now() < connected)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_ready = isConnected(301) && isConnected(201);
        m_market.stopReadingConnections();
        m_flood = std::thread([this] {
            Packet big = blankPacket(hdr::RequestSize + hdr::MaxDataLength);
            setDataLength(big, hdr::MaxDataLength);
            setServerNo(big, 301);
            setTrId(big, "TRN03001");
            setSvcType(big, SVC_REQUEST);
            while (!m_stop)
                platform::sendCopyData(m_processWindow, m_client + 1, CD_REQUEST, std::as_bytes(std::span(big)));
        });
    }

    ~Flooded()
    {
        m_stop = true;
        m_flood.join();
        m_process->servers().Finalize();
        m_clientLoop->quit();
        m_clientThread.join();
        m_windowLoop->quit();
        m_windowThread.join();
        m_outbox.stop();
        m_process.reset();
        m_market.stop();
        m_version.stop();
    }

    bool ready() const { return m_ready; }

    // One request's round trip in microseconds; negative when no reply came.
    double request()
    {
        Packet rq = blankPacket(hdr::RequestSize + 8);
        setDataLength(rq, 8);
        setServerNo(rq, 201);
        setTrId(rq, "TRN05001");
        setSvcType(rq, SVC_REQUEST);
        const auto start = Clock::now();
        const std::intptr_t serial =
            platform::sendCopyData(m_processWindow, m_client, CD_REQUEST, std::as_bytes(std::span(rq))).result;
        std::unique_lock lock(m_lock);
        if (!m_arrived.wait_for(lock, std::chrono::seconds(30), [&] { return m_replied == serial; }))
            return -1;
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }

private:
    static platform::Handle startWindow(std::thread& thread, platform::MessageLoop*& loop, const std::string& title,
                                        platform::Handler handler)
    {
        std::promise<platform::Handle> made;
        thread = std::thread([&, title, handler = std::move(handler)]() mutable {
            platform::MessageLoop own;
            loop = &own;
            auto window = platform::Window::create({"Client", title, true}, std::move(handler));
            made.set_value(window.handle());
            own.run();
        });
        return made.get_future().get();
    }

    kivservers::DataServer m_market{301};
    kivservers::DataServer m_version{201};
    CPlatformLink m_link;
    CClientOutbox m_outbox;
    std::unique_ptr<CComProcess> m_process;
    std::thread m_windowThread, m_clientThread, m_flood;
    platform::MessageLoop* m_windowLoop = nullptr;
    platform::MessageLoop* m_clientLoop = nullptr;
    platform::Handle m_processWindow = 0;
    platform::Handle m_client = 0;
    bool m_ready = false;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::intptr_t m_replied = 0;
};

void BM_RequestWhileAServerStopsReading(benchmark::State& state)
{
    Flooded flooded;
    if (!flooded.ready()) {
        state.SkipWithError("the servers did not connect");
        return;
    }
    std::vector<double> us;
    for (auto _ : state) {
        const double took = flooded.request();
        if (took < 0) {
            state.SkipWithError("a request was not answered");
            break;
        }
        us.push_back(took);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(us.size()));
    if (!us.empty()) {
        std::sort(us.begin(), us.end());
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
}
BENCHMARK(BM_RequestWhileAServerStopsReading)->UseRealTime()->MinTime(1.0);

} // namespace
