#pragma once
// The communication process's relay without its window, threads or
// sockets: the tables, the client protocol, the login's handling of what
// servers announce, and the receive task's routing, called in the fuzzer's
// thread. What reaches client windows and servers is checked as it goes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ClientProtocol.h"
#include "ConnectorRecv.h"
#include "Framing.h"
#include "Login.h"
#include "LoginInfo.h"
#include "PacketTables.h"
#include "ProcessWindow.h"
#include "Protocol.h"
#include "ServerMgr.h"

namespace kivfuzz {

using namespace comproc;

// A crash is what the fuzzer reports: a broken promise of the relay is made one.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Every packet a relay hands to a server must carry its own length, or the
// server's framing would be lost.
inline void checkFramed(Bytes packet)
{
    require(packet.size() >= hdr::RequestSize);
    const int length = PacketView(packet).dataLength();
    require(length >= 0 && static_cast<std::size_t>(length) == packet.size() - hdr::RequestSize);
}

class NullWindow : public IProcessWindow {
public:
    bool post(std::uint32_t, std::intptr_t, std::intptr_t) override { return true; }
    std::intptr_t send(std::uint32_t, std::intptr_t, std::intptr_t) override { return 0; }
};

// What reaches client windows: blocks of the sizes their readers rely on.
class CheckingWindows : public IClientWindows {
public:
    bool queueCopyData(Handle, std::intptr_t, std::uintptr_t code, Bytes bytes) override
    {
        if (code == CD_REPLY)
            require(bytes.size() >= hdr::ReplySize);
        else if (code == CD_PUSH)
            require(bytes.size() >= hdr::RequestSize);
        else if (code == CD_STATUS)
            require(bytes.size() == StatusBlockSize);
        // The client copies the whole block.
        for (const std::uint8_t b : bytes)
            m_sum += b;
        return true;
    }
    bool queueMessage(Handle, std::uint32_t, std::intptr_t, std::intptr_t) override { return true; }
    bool replyMessage(std::intptr_t) override { return true; }

private:
    std::uint64_t m_sum = 0;
};

// Reads from a piece of memory; runs dry at its end.
class MemorySource : public IFrameSource {
public:
    explicit MemorySource(Bytes bytes) : m_bytes(bytes) {}
    bool read(std::uint8_t* into, std::size_t n, bool) override
    {
        if (n > m_bytes.size() - m_at)
            return false;
        std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at), n, into);
        m_at += n;
        return true;
    }

private:
    Bytes m_bytes;
    std::size_t m_at = 0;
};

class Relay {
public:
    Relay()
    {
        // One server of each kind listed and logged in, as after a login.
        std::vector<CServerEntry> servers(3);
        servers[0].number = 201;
        servers[1].number = 301;
        servers[2].number = 901;
        info.setServers(servers);
        for (const CServerEntry& s : servers)
            info.setServerState(s.number, SERVER_LOGGED_IN);
    }

    // A server's byte stream: every whole packet read by the connection's
    // framing goes through the receive task's routing, and through the
    // login answer's reading; the stream ends at its first framing fault.
    void serverStream(Bytes bytes)
    {
        MemorySource source(bytes);
        for (;;) {
            const Frame frame = readFrame(source);
            if (frame.status != FrameStatus::Packet)
                return;
            const Bytes packet(reinterpret_cast<const std::uint8_t*>(frame.block->rd_ptr()), frame.block->length());
            checkFramed(packet);
            const ServerList list = parseServerList(packet);
            require(list.entries.size() <= CLoginInfo::MaxServers && list.entries.size() == list.addresses.size());
            servers.receiver().handle(packet);
            frame.block->release();
        }
    }

    std::intptr_t clientBlock(Handle window, std::uintptr_t code, Bytes block)
    {
        return protocol.onCopyData(window, code, block);
    }

    CPacketTables tables;
    CheckingWindows clients;
    NullWindow window;
    CLoginInfo info;
    CClientProtocol protocol{tables, clients,
                             SessionHooks{
                                 [](Packet packet) { checkFramed(packet); },
                                 [](const LoginBlock&) { return -1; },
                                 [](int) {},
                                 [] {},
                                 [] {},
                                 {},
                             }};
    CServerMap servers{info, window,
                       RecvRoutes{
                           {},
                           [this](Bytes packet) { protocol.deliverReply(packet); },
                           [this](Bytes packet) { protocol.deliverPush(packet); },
                           [this](Bytes packet) { login.AnnouncementAnswer(packet); },
                           [this](Bytes packet) { login.DisconnectNotice(packet); },
                           [](int) {},
                       },
                       [](Packet packet) { checkFramed(packet); }};
    CLogin login{info, servers, protocol, window};
};

} // namespace kivfuzz
