// The connect thread of a server connection: how long it waits between
// attempts (1 s, and 5 s more after a refused one), that it keeps trying, and
// that it connects once the server listens. The waits are recorded, not slept.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "ConnectorRecv.h"
#include "ProcessWindow.h"
#include "TCPClient.h"
#include "thread_state.h"

using namespace comproc;
using namespace std::chrono_literals;

namespace {

class NoWindow : public IProcessWindow {
public:
    bool post(std::uint32_t, std::intptr_t, std::intptr_t) override { return true; }
    std::intptr_t send(std::uint32_t, std::intptr_t, std::intptr_t) override { return 0; }
};

// Records the connect thread's waits; after `limit` of them it runs `atLimit`
// (which may let the next attempt succeed) or stops the thread.
class Waits {
public:
    Waits(std::size_t limit, std::function<bool()> atLimit) : m_limit(limit), m_atLimit(std::move(atLimit)) {}

    CTCPClient::Pause hook()
    {
        return [this](int milliseconds) {
            bool goOn = true;
            {
                std::lock_guard guard(m_lock);
                m_waits.push_back(milliseconds);
                if (m_waits.size() == m_limit)
                    goOn = m_atLimit();
                else if (m_waits.size() > m_limit)
                    goOn = false;
            }
            m_changed.notify_all();
            return goOn;
        };
    }
    bool waitForCount(std::size_t n)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, 10s, [&] { return m_waits.size() >= n; });
    }
    std::vector<int> all()
    {
        std::lock_guard guard(m_lock);
        return m_waits;
    }

private:
    const std::size_t m_limit;
    std::function<bool()> m_atLimit;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<int> m_waits;
};

// A TCP socket bound to a free loopback port but not listening: connects to
// it are refused until listen() is called.
struct BoundPort {
    BoundPort()
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t size = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
        port = ntohs(addr.sin_port);
    }
    ~BoundPort() { ::close(fd); }
    int fd = -1;
    int port = 0;
};

bool eventually(const std::function<bool()>& pred)
{
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class ConnectRetryTest : public ::testing::Test {
protected:
    NoWindow window;
    CConnectorRecv receiver{RecvRoutes{}};
};

TEST_F(ConnectRetryTest, RefusedConnectWaitsOneAndFiveSecondsUntilTheServerListens)
{
    BoundPort server;
    ASSERT_GT(server.port, 0);
    Waits waits(4, [&] { return ::listen(server.fd, 4) == 0; });
    CQZTCPClient client(301, receiver, window, {});
    client.setPause(waits.hook());
    client.Open("127.0.0.1", server.port);
    ASSERT_TRUE(eventually([&] { return client.connected(); }));
    EXPECT_EQ(waits.all(), (std::vector<int>{1000, 5000, 1000, 5000}));
    client.Close();
}

TEST_F(ConnectRetryTest, OtherConnectFailuresWaitOneSecondAndKeepTrying)
{
    // A TCP connect to the broadcast address fails at once, and not as refused.
    Waits waits(3, [] { return false; });
    CQZTCPClient client(301, receiver, window, {});
    client.setPause(waits.hook());
    client.Open("255.255.255.255", 9);
    ASSERT_TRUE(waits.waitForCount(3));
    client.Close();
    EXPECT_EQ(waits.all(), (std::vector<int>{1000, 1000, 1000}));
    EXPECT_FALSE(client.connected());
}

// Close during the 5 s wait after a refused attempt (the 1 s before it is
// not waited out) returns at once.
TEST_F(ConnectRetryTest, CloseEndsTheRealWaitAtOnce)
{
    BoundPort server;
    std::promise<pid_t> waiting;
    std::atomic<bool> told{false};
    CQZTCPClient client(301, receiver, window, {});
    client.setPause([&](int milliseconds) {
        if (milliseconds != CTCPClient::RefusedMilliseconds)
            return true;
        if (!told.exchange(true))
            waiting.set_value(kivtest::threadId());
        return client.sleepUnlessClosed(milliseconds);
    });
    client.Open("127.0.0.1", server.port);
    std::future<pid_t> thread = waiting.get_future();
    ASSERT_EQ(thread.wait_for(10s), std::future_status::ready);
    const pid_t tid = thread.get();
    EXPECT_TRUE(eventually([&] { return kivtest::threadAsleep(tid); }));
    const auto started = std::chrono::steady_clock::now();
    client.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_FALSE(client.connected());
}

} // namespace
