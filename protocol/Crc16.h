#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace crc16_detail
{
// The CRC of each byte value on its own, shifted into the high byte: one lookup replaces the
// eight shift steps a byte takes bit by bit.
constexpr std::array<std::uint16_t, 256> MakeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned value = 0; value < 256; ++value)
    {
        std::uint16_t crc = static_cast<std::uint16_t>(value << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(crc << 1);
        table[value] = crc;
    }
    return table;
}

inline constexpr std::array<std::uint16_t, 256> kTable = MakeTable();
} // namespace crc16_detail

// CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final XOR.
inline std::uint16_t Crc16Xmodem(const unsigned char* data, std::size_t count)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < count; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ crc16_detail::kTable[(crc >> 8) ^ data[i]]);
    return crc;
}
