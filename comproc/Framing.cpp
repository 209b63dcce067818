/*
 * Reads one packet through an IFrameSource. It reads the five-digit length prefix first, then the
 * rest of the header and the data into a new message block sized from that prefix.
 */
#include "Framing.h"

#include <cstring>

namespace comproc {

Frame readFrame(IFrameSource& source)
{
    Frame frame;
    // Only the first byte may wait unbounded; the other four prefix bytes are read under the
    // source's time-out.
    if (!source.read(frame.prefix, 1, false) || !source.read(frame.prefix + 1, hdr::DataLengthSize - 1, true)) {
        frame.status = FrameStatus::NoPrefix;
        return frame;
    }
    // A negative parse marks a prefix that is not digits. For example, prefix 00024 gives size 88
    // + 24 = 112, and 107 bytes remain to read.
    const long long length = parseDigits(Bytes(frame.prefix, hdr::DataLengthSize), 0, hdr::DataLengthSize);
    if (length < 0) {
        frame.status = FrameStatus::BadPrefix;
        return frame;
    }
    // The packet is read straight into the message block that the receive
    // task's queue carries.
    const std::size_t size = hdr::RequestSize + static_cast<std::size_t>(length);
    auto* block = new ACE_Message_Block(size);
    std::memcpy(block->wr_ptr(), frame.prefix, hdr::DataLengthSize);
    block->wr_ptr(hdr::DataLengthSize);
    frame.expected = size - hdr::DataLengthSize;
    if (!source.read(reinterpret_cast<std::uint8_t*>(block->wr_ptr()), frame.expected, true)) {
        // On a short body the block is released, so the caller owns nothing unless the status is
        // Packet.
        block->release();
        frame.status = FrameStatus::ShortBody;
        return frame;
    }
    block->wr_ptr(frame.expected);
    frame.block = block;
    frame.status = FrameStatus::Packet;
    return frame;
}

} // namespace comproc
