#pragma once
// The messages between the communication process and its clients, and the
// packet headers that travel both to the clients and on the server
// connections: byte positions, codes, the login, logout and status blocks,
// and the two counters that issue request serials and subscription keys.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ComMessages.h"

namespace comproc {

// A window handle as it travels in the 4-byte ClientWindow field.
using Handle = std::int32_t;

// One packet: an 88-byte header (172 for a reply) and its data.
using Packet = std::vector<std::uint8_t>;
using Bytes = std::span<const std::uint8_t>;

// Window messages of the process itself.
inline constexpr std::uint32_t WM_COPYDATA = 0x004A;
inline constexpr std::uint32_t WM_COMM_QUIT = 1124;

// The heartbeat's TR id.
inline constexpr std::string_view HeartbeatTrId = "TRN99999";

// 4-byte little-endian integers inside headers and blocks.
std::int32_t getInt32(Bytes bytes, std::size_t at);
void putInt32(Packet& packet, std::size_t at, std::int32_t value);

// Zero-filled, right-aligned ASCII digits; a value that does not fit keeps
// its lowest digits.
void putDigits(Packet& packet, std::size_t at, std::size_t width, long long value);
// Reads ASCII digits; -1 when the field holds anything but digits.
long long parseDigits(Bytes bytes, std::size_t at, std::size_t width);
// Text written from `at`, cut at `width`, the rest of the field blank.
void putText(Packet& packet, std::size_t at, std::size_t width, std::string_view text);

// A blank-filled packet of the given size.
Packet blankPacket(std::size_t size);

// Read-only view of a packet's header fields. Accessors assume a packet of
// at least 88 bytes (172 for the reply fields); callers check sizes first.
class PacketView {
public:
    explicit PacketView(Bytes bytes) : m_bytes(bytes) {}
    explicit PacketView(const Packet& packet) : m_bytes(packet.data(), packet.size()) {}

    std::size_t size() const { return m_bytes.size(); }
    bool hasHeader() const { return m_bytes.size() >= hdr::RequestSize; }
    bool hasReplyHeader() const { return m_bytes.size() >= hdr::ReplySize; }

    int dataLength() const;   // -1 when not five digits
    int serverNo() const;     // leading digits as atoi reads them
    std::string_view trId() const;
    std::string_view subject() const;
    // TrId and Subject up to their first zero byte (the identity of a subscription).
    std::string trIdText() const;
    std::string subjectText() const;
    char svcType() const { return static_cast<char>(m_bytes[hdr::SvcType]); }
    char subjectFlag() const { return static_cast<char>(m_bytes[hdr::SubjectFlag]); }
    std::int32_t clientUse() const { return getInt32(m_bytes, hdr::ClientUse); }
    Handle clientWindow() const { return getInt32(m_bytes, hdr::ClientWindow); }
    std::int32_t requestKey() const { return getInt32(m_bytes, hdr::RequestKey); }
    int resultCode() const;   // atoi of the 4 characters
    std::string_view resultMessage() const;

private:
    Bytes m_bytes;
};

// Setters of the header fields the process writes.
void setServerNo(Packet& packet, int server);
void setTrId(Packet& packet, std::string_view trId);
void setSubject(Packet& packet, std::string_view subject);
void setSvcType(Packet& packet, char svcType);
void setSubjectFlag(Packet& packet, char flag);
void setClientWindow(Packet& packet, Handle window);
void setRequestKey(Packet& packet, std::int32_t key);
void setDataLength(Packet& packet, int length);

// Issues request serials and subscription keys: 200, 300, ..., 9999900,
// 10000000, then 200 again; always a multiple of 100. Not thread-safe on its
// own: the tables object issues under its locks.
class CSerialCounter {
public:
    static constexpr std::int32_t Start = 100;
    static constexpr std::int32_t Limit = 9999900;
    static constexpr std::int32_t Step = 100;

    std::int32_t next()
    {
        if (m_value > Limit)
            m_value = Start;
        m_value += Step;
        return m_value;
    }
    std::int32_t current() const { return m_value; }
    void setCurrent(std::int32_t value) { m_value = value; }

private:
    std::int32_t m_value = Start;
};

// The login block of CD_LOGIN: GroupID 4 at 0, UserID 32 at 4, PassWd 20 at
// 36, PublicKey 32 at 56.
struct LoginBlock {
    std::array<char, 4> groupId{};
    std::array<char, 32> userId{};
    std::array<char, 20> passWd{};
    std::array<char, 32> publicKey{};

    // false when the block is shorter than 88 bytes.
    static bool parse(Bytes block, LoginBlock& out);
};

// A value of a login field: the text up to its first blank or zero byte.
std::string fieldValue(std::span<const char> field);

// The status block of CD_STATUS (92 bytes): server at 0, status at 4, 4
// reserved bytes, then 80 bytes of text ending with a zero byte when shorter.
// `text` is already in the wire code page.
Packet buildStatusBlock(int server, int status, std::string_view text);

} // namespace comproc
