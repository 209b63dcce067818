// What a server can send: the byte stream of one connection, read by the
// connection's framing (five length digits, the header, the data) and
// routed as the receive task routes it (replies, pushes, announcement
// answers, the disconnect notice, unknown service types), each packet also
// read as a login answer (the server list). Two client windows are
// registered and hold a subscription and a pending request each, so replies
// and pushes find someone to go to.
//
// Input: the stream.
#include <cstdint>
#include <string_view>

#include "FuzzInput.h"
#include "RelayHarness.h"

namespace {

using namespace comproc;

Packet clientPacket(char svc, int server, std::string_view trId, std::string_view subject)
{
    Packet packet = blankPacket(hdr::RequestSize);
    setDataLength(packet, 0);
    setServerNo(packet, server);
    setTrId(packet, trId);
    setSubject(packet, subject);
    setSvcType(packet, svc);
    return packet;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kivfuzz::Relay relay;
    // Keys and serials start at 200 and go up by 100, so a stream can name them.
    for (const Handle window : {11, 12}) {
        relay.protocol.onControl(window, 1);
        relay.clientBlock(window, CD_SUBSCRIBE, clientPacket(SVC_SUBSCRIBE, 301, "TRN02001", "005930"));
        relay.clientBlock(window, CD_REQUEST, clientPacket(SVC_REQUEST, 301, "TRN03001", "005930"));
    }
    relay.serverStream(Bytes(data, size));
    return 0;
}
