/*
 * Implements the login record's locked accessors. Every method takes the recursive state lock, so
 * a method can call another under the lock and re-enter it safely. Servers are found by a linear
 * search on their number. An unknown number is ignored, or gives -1, 0 or nullopt. The owed,
 * owedFor and cleared fields form a debt cycle: clearedCount is taken before a write and markSent
 * after it, markReceived or a change of state clears the debt, and tickOwed counts the seconds of
 * waiting. tickIdle drives the heartbeat.
 */
#include "LoginInfo.h"

#include <ace/Guard_T.h>

#include "Protocol.h"

namespace comproc {

using StateGuard = ACE_Guard<ACE_Recursive_Thread_Mutex>;

OverallState CLoginInfo::overall() const
{
    StateGuard guard(m_stateLock);
    return m_overall;
}

void CLoginInfo::setOverall(OverallState state)
{
    StateGuard guard(m_stateLock);
    m_overall = state;
}

bool CLoginInfo::moveOverall(OverallState from, OverallState to)
{
    StateGuard guard(m_stateLock);
    if (m_overall != from)
        return false;
    m_overall = to;
    return true;
}

void CLoginInfo::setServers(std::vector<CServerEntry> servers)
{
    StateGuard guard(m_stateLock);
    m_servers = std::move(servers);
}

void CLoginInfo::addServer(CServerEntry entry)
{
    StateGuard guard(m_stateLock);
    m_servers.push_back(std::move(entry));
}

int CLoginInfo::setServerStateAndCheck(int number, int state)
{
    StateGuard guard(m_stateLock);
    // setServerState re-enters the recursive lock. Holding it across both calls keeps another
    // thread's change from landing between the set and the check.
    setServerState(number, state);
    return firstNotLoggedIn();
}

std::vector<CServerEntry> CLoginInfo::servers() const
{
    StateGuard guard(m_stateLock);
    return m_servers;
}

std::optional<CServerEntry> CLoginInfo::server(int number) const
{
    StateGuard guard(m_stateLock);
    for (const auto& s : m_servers)
        if (s.number == number)
            return s;
    return std::nullopt;
}

int CLoginInfo::serverState(int number) const
{
    StateGuard guard(m_stateLock);
    for (const auto& s : m_servers)
        if (s.number == number)
            return s.state;
    return -1;
}

void CLoginInfo::setServerState(int number, int state)
{
    StateGuard guard(m_stateLock);
    // There is no break, so every entry with this number is updated.
    for (auto& s : m_servers) {
        if (s.number == number) {
            // A server that changes state starts afresh (a new connection
            // owes nothing for what the old one was sent).
            if (s.state != state) {
                s.owed = false;
                s.owedFor = 0;
                // Raising the count makes a markSent whose clearedBefore was taken before this
                // change leave the debt unset.
                ++s.cleared;
            }
            s.state = state;
        }
    }
}

std::uint64_t CLoginInfo::clearedCount(int number) const
{
    StateGuard guard(m_stateLock);
    for (const auto& s : m_servers)
        if (s.number == number)
            return s.cleared;
    return 0;
}

void CLoginInfo::markSent(int number, bool owesAnswer, std::uint64_t clearedBefore)
{
    StateGuard guard(m_stateLock);
    for (auto& s : m_servers) {
        if (s.number != number)
            continue;
        s.idle = 0;
        // Example: clearedCount gives 4, the answer arrives during the write and markReceived
        // raises it to 5, so here 5 != 4 and owed stays false. An existing debt keeps its owedFor,
        // so the wait counts from the first unanswered packet.
        if (owesAnswer && !s.owed && s.cleared == clearedBefore) {
            s.owed = true;
            s.owedFor = 0;
        }
    }
}

void CLoginInfo::markReceived(int number)
{
    StateGuard guard(m_stateLock);
    for (auto& s : m_servers) {
        if (s.number == number) {
            s.idle = 0;
            s.owed = false;
            s.owedFor = 0;
            ++s.cleared;
        }
    }
}

namespace {

// The servers that get the heartbeat: logged in, numbered 202-899.
bool getsHeartbeat(const CServerEntry& s)
{
    return s.state == SERVER_LOGGED_IN && s.number >= 202 && s.number <= 899;
}

} // namespace

std::vector<int> CLoginInfo::tickOwed(int limit)
{
    StateGuard guard(m_stateLock);
    std::vector<int> lost;
    for (auto& s : m_servers) {
        // Short-circuiting means owedFor only grows for a qualifying server. Matching on equality
        // reports a debt once, on the tick it reaches `limit`. A `limit` of 0 or less never
        // matches, since the first tick already gives 1.
        if (s.owed && s.state == SERVER_LOGGED_IN && s.number < SERVER_MODULE_FIRST && ++s.owedFor == limit)
            lost.push_back(s.number);
    }
    return lost;
}

std::vector<int> CLoginInfo::tickIdle()
{
    StateGuard guard(m_stateLock);
    std::vector<int> due;
    for (auto& s : m_servers) {
        if (!getsHeartbeat(s))
            continue;
        ++s.idle;
        // markSent and markReceived reset idle, so only a quiet server reaches the multiples. From
        // 4 a tick gives 5 (due), from 9 it gives 10 (due).
        if (s.idle % 5 == 0)
            due.push_back(s.number);
    }
    return due;
}

int CLoginInfo::firstNotLoggedIn() const
{
    StateGuard guard(m_stateLock);
    for (const auto& s : m_servers)
        if (s.state != SERVER_LOGGED_IN)
            return s.number;
    // This is also 0 for an empty table.
    return 0;
}

} // namespace comproc
