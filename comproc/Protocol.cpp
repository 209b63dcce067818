/*
 * Encodes and decodes header fields at the fixed offsets and widths in hdr: 4-byte little-endian
 * integers, zero-filled digit fields, blank-padded text and atoi-style reads. PacketView's
 * accessors and the set* functions only name each field's position for these helpers. The file
 * also parses the login block and builds the status block.
 */
#include "Protocol.h"

#include <algorithm>
#include <cstring>

#include <platform/text.h>

namespace comproc {

std::int32_t getInt32(Bytes bytes, std::size_t at)
{
    std::uint32_t v = 0;
    // Bytes are read from the highest down, so byte at+0 ends up lowest: 2C 01 00 00 gives 300.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | bytes[at + static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(v);
}

void putInt32(Packet& packet, std::size_t at, std::int32_t value)
{
    auto v = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) {
        // Lowest byte first, the mirror of getInt32().
        packet[at + i] = static_cast<std::uint8_t>(v & 0xFF);
        v >>= 8;
    }
}

void putDigits(Packet& packet, std::size_t at, std::size_t width, long long value)
{
    // Negative values are written as all zeros.
    if (value < 0)
        value = 0;
    // Digits are filled from the right: width 5 turns 123 into "00123" and 123456 into "23456".
    for (std::size_t i = width; i-- > 0;) {
        packet[at + i] = static_cast<std::uint8_t>('0' + value % 10);
        value /= 10;
    }
}

long long parseDigits(Bytes bytes, std::size_t at, std::size_t width)
{
    // A field running past the end gives -1, the same as a non-digit. A width of 0 gives 0.
    if (at + width > bytes.size())
        return -1;
    long long v = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const auto c = bytes[at + i];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

void putText(Packet& packet, std::size_t at, std::size_t width, std::string_view text)
{
    const std::size_t n = std::min(width, text.size());
    if (n > 0)
        std::memcpy(packet.data() + at, text.data(), n);
    // n never exceeds width, so the blank fill cannot underflow: width 8 and "ABC" give "ABC
    // ".
    std::memset(packet.data() + at + n, ' ', width - n);
}

Packet blankPacket(std::size_t size)
{
    return Packet(size, static_cast<std::uint8_t>(' '));
}

namespace {

// atoi on a fixed field: optional blanks, optional sign, leading digits.
int atoiField(Bytes bytes, std::size_t at, std::size_t width)
{
    std::size_t i = at;
    // Reading stops at the buffer's end: "  -12x" gives -12, and "abc" or an all-blank field gives
    // 0.
    const std::size_t end = std::min(bytes.size(), at + width);
    while (i < end && bytes[i] == ' ')
        ++i;
    bool negative = false;
    if (i < end && (bytes[i] == '-' || bytes[i] == '+')) {
        negative = bytes[i] == '-';
        ++i;
    }
    long long v = 0;
    while (i < end && bytes[i] >= '0' && bytes[i] <= '9') {
        v = v * 10 + (bytes[i] - '0');
        ++i;
    }
    return static_cast<int>(negative ? -v : v);
}

std::string_view fieldView(Bytes bytes, std::size_t at, std::size_t width)
{
    // No bounds check here; PacketView callers check the header size first.
    return {reinterpret_cast<const char*>(bytes.data() + at), width};
}

std::string upToZero(std::string_view field)
{
    // Without a zero byte, find() returns npos and the whole field, trailing blanks included, is
    // kept.
    return std::string(field.substr(0, field.find('\0')));
}

} // namespace

int PacketView::dataLength() const
{
    // A field with non-digits gives -1.
    return static_cast<int>(parseDigits(m_bytes, hdr::DataLength, hdr::DataLengthSize));
}

int PacketView::serverNo() const
{
    return atoiField(m_bytes, hdr::ServerNo, hdr::ServerNoSize);
}

std::string_view PacketView::trId() const
{
    return fieldView(m_bytes, hdr::TrId, hdr::TrIdSize);
}

std::string_view PacketView::subject() const
{
    return fieldView(m_bytes, hdr::Subject, hdr::SubjectSize);
}

std::string PacketView::trIdText() const
{
    return upToZero(trId());
}

std::string PacketView::subjectText() const
{
    return upToZero(subject());
}

int PacketView::resultCode() const
{
    return atoiField(m_bytes, hdr::ResultCode, hdr::ResultCodeSize);
}

std::string_view PacketView::resultMessage() const
{
    return fieldView(m_bytes, hdr::ResultMessage, hdr::ResultMessageSize);
}

void setServerNo(Packet& packet, int server)
{
    putDigits(packet, hdr::ServerNo, hdr::ServerNoSize, server);
}

void setTrId(Packet& packet, std::string_view trId)
{
    putText(packet, hdr::TrId, hdr::TrIdSize, trId);
}

void setSubject(Packet& packet, std::string_view subject)
{
    putText(packet, hdr::Subject, hdr::SubjectSize, subject);
}

void setSvcType(Packet& packet, char svcType)
{
    packet[hdr::SvcType] = static_cast<std::uint8_t>(svcType);
}

void setSubjectFlag(Packet& packet, char flag)
{
    packet[hdr::SubjectFlag] = static_cast<std::uint8_t>(flag);
}

void setClientWindow(Packet& packet, Handle window)
{
    putInt32(packet, hdr::ClientWindow, window);
}

void setRequestKey(Packet& packet, std::int32_t key)
{
    putInt32(packet, hdr::RequestKey, key);
}

void setDataLength(Packet& packet, int length)
{
    putDigits(packet, hdr::DataLength, hdr::DataLengthSize, length);
}

bool LoginBlock::parse(Bytes block, LoginBlock& out)
{
    if (block.size() < LoginBlockSize)
        return false;
    std::memcpy(out.groupId.data(), block.data(), 4);
    std::memcpy(out.userId.data(), block.data() + 4, 32);
    std::memcpy(out.passWd.data(), block.data() + 36, 20);
    std::memcpy(out.publicKey.data(), block.data() + 56, 32);
    return true;
}

std::string fieldValue(std::span<const char> field)
{
    std::size_t n = 0;
    // Stops at the first blank or zero byte: "ab cd" gives "ab".
    while (n < field.size() && field[n] != ' ' && field[n] != '\0')
        ++n;
    return std::string(field.data(), n);
}

Packet buildStatusBlock(int server, int status, std::string_view text)
{
    // Zero-filled, so the reserved bytes 4-11 stay zero and a text shorter than 80 bytes ends with
    // a zero byte.
    Packet block(StatusBlockSize, 0);
    putInt32(block, 0, server);
    putInt32(block, 4, status);
    // Text goes from byte 12, for as many bytes as cp949Boundary allows within StatusTextSize.
    const std::size_t n = platform::text::cp949Boundary(text, StatusTextSize);
    if (n > 0)
        std::memcpy(block.data() + 12, text.data(), n);
    return block;
}

} // namespace comproc
