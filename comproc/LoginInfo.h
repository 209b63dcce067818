#pragma once
// The login record of the communication process: its configuration, the
// credentials of the last login, the values the login server issued, the
// overall state and the server table with each server's state and idle
// counter. One recursive mutex (the state lock) guards the states and the
// idle counters.
#include <ace/Recursive_Thread_Mutex.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace comproc {

// [SERVER] and [MAIN] of the configuration file, as the process uses them.
struct CConfig {
    std::string serverIp;   // the login server
    int serverPort = 0;
    int waitTime = 0;       // connect time-out of the login connection, seconds
    int threadRecv = 0;
    int threadSend = 0;
    std::string shareName;
    std::string comProgram;
    std::string systemName;
};

enum class OverallState { Idle = 0, LoggedIn = 1, LoggingIn = 2, Closed = 3 };

// Server states.
inline constexpr int SERVER_LISTED = 0;
inline constexpr int SERVER_LOGGED_IN = 1;
inline constexpr int SERVER_LOGGED_OUT = 3;
inline constexpr int SERVER_RELOGIN = 4;

struct CServerEntry {
    int state = SERVER_LISTED;
    int idle = 0;
    int number = 0;
    int port = 0;
    std::string address;  // blank-padded to 16
    // A request or subscription sent since the server last sent anything,
    // and for how many seconds it has waited for a byte back.
    bool owed = false;
    int owedFor = 0;
    // How many times what the server owed was cleared (a byte from it, or a
    // change of its state): a send compares it to tell whether anything
    // came back while it was writing.
    std::uint64_t cleared = 0;
};

class CLoginInfo {
public:
    static constexpr std::size_t MaxServers = 77;

    CConfig config;

    // Credentials of the last CD_LOGIN, as the block carried them.
    std::string groupId;    // 4 bytes unchanged
    std::string userId;     // values up to their first blank or zero byte
    std::string passWd;
    std::string publicKey;
    // Issued by the login server.
    std::string loginCode;  // 8
    std::string loginKey;   // 32

    OverallState overall() const;
    void setOverall(OverallState state);
    // Sets the overall state to `to` when it is `from`; false otherwise.
    bool moveOverall(OverallState from, OverallState to);

    void setServers(std::vector<CServerEntry> servers);
    void addServer(CServerEntry entry);
    // Sets a server's state and answers, under one hold of the state lock,
    // the number of the first server not in state 1 (0 when all are).
    int setServerStateAndCheck(int number, int state);
    std::vector<CServerEntry> servers() const;
    std::optional<CServerEntry> server(int number) const;
    // -1 when the number is not in the table.
    int serverState(int number) const;
    void setServerState(int number, int state);
    // Taken just before a packet is written to the server, for markSent:
    // the server's count of cleared debts (0 when the number is unknown).
    std::uint64_t clearedCount(int number) const;
    // A packet written to the server: its idle counter starts again. A
    // request or subscription (`owesAnswer`) makes the server owe a byte
    // back, from now unless it owed one already - but only when nothing has
    // cleared its debt since `clearedBefore` was taken before the write. The
    // server may answer, and the answer be handled, before the writing
    // thread gets here; that answer settles this packet, so marking it
    // owed afterwards would leave a debt that nothing clears.
    void markSent(int number, bool owesAnswer, std::uint64_t clearedBefore);
    // A packet received from the server: its idle counter starts again and
    // it owes nothing.
    void markReceived(int number);
    // Adds one second to the idle counter of every logged-in server numbered
    // 202-899 and returns those whose counter became a multiple of 5.
    std::vector<int> tickIdle();
    // Adds one second to the wait of every logged-in server below 900 that
    // owes a byte back, and returns those that have now waited `limit`
    // seconds. A server that owes nothing is never judged, however quiet.
    std::vector<int> tickOwed(int limit);
    // The number of the first server not in state 1, or 0 when all are.
    int firstNotLoggedIn() const;

private:
    mutable ACE_Recursive_Thread_Mutex m_stateLock;
    OverallState m_overall = OverallState::Idle;
    std::vector<CServerEntry> m_servers;
};

} // namespace comproc
