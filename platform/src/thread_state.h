#pragma once
// The state each thread keeps for its sends: its port (when it owns
// windows), its loop, its connections to other ports, the sends it waits
// for and the sends it is serving.
#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <poll.h>

#include "frames.h"
#include "loop.h"

namespace platform::detail {

class Port;
struct InConn;

// A connection of this thread to another thread's port, for its sends.
struct OutConn {
    int fd = -1;
    std::string path;
    ReadBuffer buf;
    bool broken = false;
};

// A send of this thread waiting for its reply.
struct Waiter {
    std::uint32_t seq = 0;
    std::shared_ptr<OutConn> conn;
    bool done = false;
    SendOutcome outcome;
};

// A send this thread is serving (its handler runs).
struct Inbound {
    std::shared_ptr<InConn> conn;   // null in a direct call
    std::uint32_t seq = 0;
    bool replied = false;
};

struct ThreadState {
    ~ThreadState();
    std::shared_ptr<OutConn> connection(const std::string& path, std::chrono::milliseconds timeout, int* err);
    // Closes the connection; the sends waiting on it end with TargetDied.
    void dropConnection(const std::shared_ptr<OutConn>& c);
    // Hands the replies the connection holds to the sends waiting for them.
    void readReplies(const std::shared_ptr<OutConn>& c);

    std::shared_ptr<Port> port;
    LoopImpl* loop = nullptr;
    std::unordered_map<std::string, std::shared_ptr<OutConn>> conns;
    std::unordered_map<Handle, std::string> handlePaths;
    std::vector<Waiter*> waiters;
    std::vector<Inbound*> inbound;
    std::uint32_t seq = 0;
    // The polled set of a send's or waitServing's wait, kept across waits so
    // a round trip allocates nothing. A nested wait (from a handler
    // dispatched at the top of the outer wait's round) refills it; the outer
    // wait reads it only between its own poll and its next dispatch.
    std::vector<pollfd> pollSet;
};

} // namespace platform::detail
