#pragma once
// A stand-in for the client windows: records every message the protocol
// queues for them and every early answer, in order.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ClientProtocol.h"
#include "Trace.h"

namespace comproc::test {

struct Sent {
    enum Kind { CopyData, Plain, Reply, Route } kind;
    Handle to = 0;
    std::intptr_t wParam = 0;
    std::uintptr_t code = 0;   // dwData or message number
    std::intptr_t lParam = 0;  // plain messages; the answer of a Reply
    Packet bytes;
};

class FakeClientWindows : public IClientWindows {
public:
    bool queueCopyData(Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes) override
    {
        // What happens elsewhere while a block is being queued, once, on
        // this thread before the block takes its place.
        if (auto meanwhile = std::exchange(whileQueuing, {}))
            meanwhile();
        record({Sent::CopyData, to, wParam, code, 0, Packet(bytes.begin(), bytes.end())});
        return true;
    }
    std::function<void()> whileQueuing;
    bool queueMessage(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) override
    {
        record({Sent::Plain, to, wParam, msg, lParam, {}});
        return true;
    }
    bool replyMessage(std::intptr_t result) override
    {
        record({Sent::Reply, 0, 0, 0, result, {}});
        // What happens elsewhere once the client is released (a push
        // arriving, for one), run on this thread so the order is fixed.
        if (auto then = std::exchange(afterReply, {}))
            then();
        return true;
    }
    std::function<void()> afterReply;
    void routed(Packet packet) { record({Sent::Route, 0, 0, 0, 0, std::move(packet)}); }

    std::vector<Sent> take()
    {
        std::lock_guard guard(m_lock);
        return std::exchange(m_sent, {});
    }
    std::vector<Sent> copyDataTo(Handle window, std::uintptr_t code)
    {
        std::lock_guard guard(m_lock);
        std::vector<Sent> out;
        for (const auto& s : m_sent)
            if (s.kind == Sent::CopyData && s.to == window && s.code == code)
                out.push_back(s);
        return out;
    }

protected:
    // Keeps what was queued or answered, in order.
    virtual void record(Sent s)
    {
        std::lock_guard guard(m_lock);
        m_sent.push_back(std::move(s));
    }

private:
    std::mutex m_lock;
    std::vector<Sent> m_sent;
};

// Collects trace lines while it lives. A thread may still be inside the
// sink when the recorder goes (a trace takes its sink out of the lock before
// it writes): the lines live as long as the last call.
class TraceRecorder {
public:
    TraceRecorder()
    {
        m_previous = setTraceSink([lines = m_lines](std::string_view line) {
            std::lock_guard guard(lines->lock);
            lines->all.emplace_back(line);
        });
    }
    ~TraceRecorder() { setTraceSink(std::move(m_previous)); }
    bool contains(std::string_view text)
    {
        std::lock_guard guard(m_lines->lock);
        for (const auto& l : m_lines->all)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    struct Lines {
        std::mutex lock;
        std::vector<std::string> all;
    };
    std::shared_ptr<Lines> m_lines = std::make_shared<Lines>();
    TraceSink m_previous;
};

// A client packet with an 88-byte header and `data`.
inline Packet clientPacket(int server, std::string_view trId, std::string_view subject, char svcType,
                           std::string_view data = {})
{
    Packet p = blankPacket(hdr::RequestSize + data.size());
    setDataLength(p, static_cast<int>(data.size()));
    setServerNo(p, server);
    setTrId(p, trId);
    setSubject(p, subject);
    setSvcType(p, svcType);
    setSubjectFlag(p, 'N');
    putInt32(p, hdr::ClientUse, 7);
    std::copy(data.begin(), data.end(), p.begin() + hdr::RequestSize);
    return p;
}

} // namespace comproc::test
