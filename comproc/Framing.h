#pragma once
// The framing of the server connections, in both directions: five ASCII
// digits L, then the other 83 header bytes, then L bytes of data. One
// reader serves the lasting connections, the login exchange and the tests.
#include <ace/Message_Block.h>

#include <cstddef>
#include <cstdint>

#include "Protocol.h"

namespace comproc {

// Where a packet's bytes come from.
class IFrameSource {
public:
    virtual ~IFrameSource() = default;
    // Reads exactly n bytes into `into`; false on a closed peer, an error or
    // a time-out. `bounded` is false only for the first byte of a packet,
    // whose wait may last as long as the connection is quiet.
    virtual bool read(std::uint8_t* into, std::size_t n, bool bounded) = 0;
};

enum class FrameStatus {
    Packet,     // a whole packet was read
    NoPrefix,   // the five length digits did not come
    BadPrefix,  // they are not five ASCII digits: the stream has lost its framing
    ShortBody,  // the rest of the packet did not come
};

struct Frame {
    FrameStatus status = FrameStatus::NoPrefix;
    // The packet (88 + L bytes) in a new message block, which the caller
    // owns; null unless status is Packet.
    ACE_Message_Block* block = nullptr;
    // The five bytes of the prefix as read (for the trace of a bad one).
    std::uint8_t prefix[hdr::DataLengthSize]{};
    // Bytes of the rest that were expected (83 + L) when it did not come.
    std::size_t expected = 0;
};

// Reads one packet. Its size follows from the prefix alone and is at most
// 88 + 99999 bytes.
Frame readFrame(IFrameSource& source);

} // namespace comproc
