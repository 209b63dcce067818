// The length-prefixed framing of the server connections on its own: a byte
// stream split into packets by the reader the connections use. Every packet
// read is 88 + L bytes where L is its five-digit prefix, the packets follow
// one another without gap, and a stream that does not hold a whole packet
// more ends the reading with the reason.
//
// Input: the stream.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Framing.h"
#include "RelayHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace comproc;
    kivfuzz::MemorySource source(Bytes(data, size));
    std::size_t at = 0;
    for (;;) {
        const Frame frame = readFrame(source);
        if (frame.status != FrameStatus::Packet) {
            kivfuzz::require(frame.block == nullptr);
            const std::size_t left = size - at;
            if (frame.status == FrameStatus::NoPrefix)
                kivfuzz::require(left < hdr::DataLengthSize);
            else if (frame.status == FrameStatus::BadPrefix)
                kivfuzz::require(parseDigits(Bytes(data + at, hdr::DataLengthSize), 0, hdr::DataLengthSize) < 0);
            else
                kivfuzz::require(left < hdr::DataLengthSize + frame.expected);
            return 0;
        }
        const std::size_t length = frame.block->length();
        const long long digits = parseDigits(Bytes(data + at, hdr::DataLengthSize), 0, hdr::DataLengthSize);
        kivfuzz::require(digits >= 0 && length == hdr::RequestSize + static_cast<std::size_t>(digits));
        kivfuzz::require(at + length <= size && std::memcmp(frame.block->rd_ptr(), data + at, length) == 0);
        at += length;
        frame.block->release();
    }
}
