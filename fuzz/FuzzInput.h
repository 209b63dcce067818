#pragma once
// Takes a fuzzer's input apart: bytes, small numbers and pieces of a given
// length, each read from the front; what runs out reads as 0 or empty.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kivfuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_at >= m_size; }
    std::size_t left() const { return m_size - m_at; }

    std::uint8_t byte() { return empty() ? 0 : m_data[m_at++]; }
    // Two bytes, little-endian.
    std::size_t u16()
    {
        const std::size_t low = byte();
        return low | (std::size_t(byte()) << 8);
    }
    // The next n bytes (fewer when the input ends first).
    std::span<const std::uint8_t> take(std::size_t n)
    {
        n = std::min(n, left());
        const std::span<const std::uint8_t> piece(m_data + m_at, n);
        m_at += n;
        return piece;
    }
    std::span<const std::uint8_t> rest() { return take(left()); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

} // namespace kivfuzz
