#pragma once
// Messages that the platform tests and plat_helper's windows exchange.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/window.h"

namespace plattest {

enum : std::uint32_t {
    kAdd = platform::WM_USER + 1,        // returns wParam + lParam
    kNest = platform::WM_USER + 2,       // wParam: window to send back to, lParam: depth left
    kReplyEarly = platform::WM_USER + 3, // replyMessage(42), then waits for the barrier file; wParam: window to send kAfterReply to
    kSleep = platform::WM_USER + 4,      // waits for the barrier file, returns lParam
    kExitInHandler = platform::WM_USER + 5, // lParam != 0: waits for the barrier file first
    kBlast = platform::WM_USER + 6,      // posted: waits for the barrier file, sends kBlastBytes to window wParam
    kQueryLast = platform::WM_USER + 7,  // returns the value the last handler recorded
    kSeqPost = platform::WM_USER + 8,    // posted with wParam = 0, 1, 2, ...
    kQueryPosts = platform::WM_USER + 9, // posts seen in order, or -1 after one out of order
    kQuit = platform::WM_USER + 10,
    kAfterReply = platform::WM_USER + 11,
    kPostBack = platform::WM_USER + 12,  // posts kMarker to window wParam, sleeps lParam ms, returns 1
    kMarker = platform::WM_USER + 13,
    kDestroy = platform::WM_USER + 14,   // destroys the helper's window
    kModal = platform::WM_USER + 15,     // Qt helper: runs a nested event loop for wParam ms, printing MODAL
};

inline constexpr std::size_t kBlastBytes = 262144;
// What kQueryLast answers after kReplyEarly: the first replyMessage answered
// true, the second true, the barrier never came.
inline constexpr std::intptr_t kFirstReply = 1, kSecondReply = 2, kNoBarrier = 4;

// CRC-32 (the reflected 0xEDB88320 polynomial) a byte at a time from a
// table: the echo window's digest must cost little beside the round trip the
// benchmark measures with it (bit by bit, a 200-byte block took 2-3 us, a
// large share of that round trip; from the table, a quarter of that).
inline constexpr auto kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        table[i] = c;
    }
    return table;
}();

inline std::uint32_t crc32(std::span<const std::byte> bytes, std::uint32_t crc = 0)
{
    crc = ~crc;
    for (std::byte b : bytes)
        crc = (crc >> 8) ^ kCrcTable[(crc ^ static_cast<std::uint8_t>(b)) & 0xFFu];
    return ~crc;
}

// What an echo window answers for a WM_COPYDATA: the size in the upper half,
// a CRC-32 over the bytes and dwData in the lower.
inline std::intptr_t copyDataDigest(std::uintptr_t dwData, std::span<const std::byte> bytes)
{
    std::byte d[8];
    for (int i = 0; i < 8; ++i)
        d[i] = static_cast<std::byte>((static_cast<std::uint64_t>(dwData) >> (8 * i)) & 0xFF);
    const std::uint32_t crc = crc32(std::span<const std::byte>(d, 8), crc32(bytes));
    return static_cast<std::intptr_t>((static_cast<std::uint64_t>(bytes.size()) << 32) | crc);
}

inline std::byte patternByte(std::size_t i) { return static_cast<std::byte>((i * 131 + 7) & 0xFF); }

// The first n bytes of the test pattern.
inline std::vector<std::byte> pattern(std::size_t n)
{
    std::vector<std::byte> b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = patternByte(i);
    return b;
}

} // namespace plattest
