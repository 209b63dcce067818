// What clients and servers send the communication process, in any order:
// WM_COPYDATA blocks and WM_COMM_CONTROL from client windows (requests,
// subscriptions, unsubscriptions, logins, logouts, blocks of any code and
// size), server packets through the connection's framing, windows that go
// away, resubscriptions after a re-login and status notices.
//
// Input: a sequence of steps, each one byte naming the step and what the
// step reads after it (see below).
#include <cstdint>
#include <string_view>

#include "FuzzInput.h"
#include "RelayHarness.h"

namespace {

using namespace comproc;

constexpr std::uintptr_t Codes[] = {CD_REQUEST, CD_SUBSCRIBE, CD_UNSUBSCRIBE, CD_LOGIN, CD_LOGOUT, CD_REPLY, 0};
constexpr int Servers[] = {201, 301, 901, 999, 0};
constexpr std::string_view TrIds[] = {"TRN02001", "TRN03001", "00000000", "TRN99102"};
constexpr std::string_view Subjects[] = {"005930", "000660", "STATUS", ""};

Handle windowOf(kivfuzz::Input& in) { return 1 + in.byte() % 4; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kivfuzz::Input in(data, size);
    kivfuzz::Relay relay;
    while (!in.empty()) {
        switch (in.byte() % 8) {
        case 0: {  // a raw block: window, code, 2-byte size, bytes
            const Handle window = windowOf(in);
            const std::uintptr_t code = Codes[in.byte() % std::size(Codes)];
            relay.clientBlock(window, code, in.take(in.u16()));
            break;
        }
        case 1: {  // WM_COMM_CONTROL: window, lParam (shut-down excluded)
            const Handle window = windowOf(in);
            const std::intptr_t lParam = in.byte() % 6;
            relay.protocol.onControl(window, lParam == 2 ? 0 : lParam);
            break;
        }
        case 2:  // a server's bytes: 2-byte size, bytes
            relay.serverStream(in.take(in.u16()));
            break;
        case 3:  // a window that is gone
            relay.protocol.removeWindow(windowOf(in));
            break;
        case 4:  // a server logged in again: its subscriptions are sent again
            relay.protocol.resubscribe(Servers[in.byte() % std::size(Servers)]);
            break;
        case 5: {  // a well-formed client packet: window, kind, server, TR, subject, 1-byte data size, data
            const Handle window = windowOf(in);
            const std::uint8_t kind = in.byte() % 3;
            const int server = Servers[in.byte() % std::size(Servers)];
            const std::string_view trId = TrIds[in.byte() % std::size(TrIds)];
            const std::string_view subject = Subjects[in.byte() % std::size(Subjects)];
            const auto body = in.take(in.byte());
            Packet packet = blankPacket(hdr::RequestSize + body.size());
            setDataLength(packet, static_cast<int>(body.size()));
            setServerNo(packet, server);
            setTrId(packet, trId);
            setSubject(packet, subject);
            const char svc[] = {SVC_REQUEST, SVC_SUBSCRIBE, SVC_UNSUBSCRIBE};
            const std::uintptr_t code[] = {CD_REQUEST, CD_SUBSCRIBE, CD_UNSUBSCRIBE};
            setSvcType(packet, svc[kind]);
            std::copy(body.begin(), body.end(), packet.begin() + hdr::RequestSize);
            relay.clientBlock(window, code[kind], packet);
            break;
        }
        case 6: {  // a reply or push for what the tables hold: key index, service type, 1-byte size, bytes after the header
            const std::int32_t key = 200 + 100 * (in.byte() % 8);
            const bool reply = in.byte() & 1;
            const auto body = in.take(in.byte());
            Packet packet = blankPacket((reply ? hdr::ReplySize : hdr::RequestSize) + body.size());
            if (reply) {
                if (auto entry = relay.tables.findRequest(key))
                    std::copy(entry->header().begin(), entry->header().end(), packet.begin());
                putDigits(packet, hdr::ResultCode, hdr::ResultCodeSize, 0);
            } else if (auto subscription = relay.tables.findByKey(key)) {
                const Packet kept = subscription->keptPacket();
                std::copy_n(kept.begin(), hdr::RequestSize, packet.begin());
                setSubjectFlag(packet, body.empty() ? 'N' : 'Y');
            }
            setSvcType(packet, reply ? SVC_REPLY : SVC_PUSH);
            setRequestKey(packet, key);
            setDataLength(packet, static_cast<int>(packet.size() - hdr::RequestSize));
            std::copy(body.begin(), body.end(), packet.end() - static_cast<std::ptrdiff_t>(body.size()));
            relay.serverStream(packet);
            break;
        }
        case 7: {  // a status notice: server, status, 1-byte size, text in the wire code page
            const int server = Servers[in.byte() % std::size(Servers)];
            const int status = static_cast<int>(in.byte()) - 1;
            const auto text = in.take(in.byte());
            relay.protocol.sendStatus(server, status);
            relay.protocol.sendStatusWire(server, status,
                                          std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
            break;
        }
        }
    }
    return 0;
}
