#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace crc16_detail
{
using Table = std::array<std::uint16_t, 256>;

// kTables[0][v]: the CRC of the byte v alone, which replaces the eight shift steps of a byte.
// kTables[k][v]: the same followed by k zero bytes. The CRC is linear, so eight bytes at once are
// the XOR of eight lookups: the running CRC folded into the first two, each byte looked up in the
// table of the bytes that still follow it. Independent lookups, where one table alone makes each
// byte wait for the one before.
constexpr std::array<Table, 8> MakeTables()
{
    std::array<Table, 8> tables{};
    for (unsigned value = 0; value < 256; ++value)
    {
        std::uint16_t crc = static_cast<std::uint16_t>(value << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(crc << 1);
        tables[0][value] = crc;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (unsigned value = 0; value < 256; ++value)
        {
            const std::uint16_t before = tables[k - 1][value];
            tables[k][value] = static_cast<std::uint16_t>((before << 8) ^ tables[0][before >> 8]);
        }
    return tables;
}

inline constexpr std::array<Table, 8> kTables = MakeTables();
} // namespace crc16_detail

// CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final XOR.
inline std::uint16_t Crc16Xmodem(const unsigned char* data, std::size_t count)
{
    const auto& t = crc16_detail::kTables;
    std::uint16_t crc = 0;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const unsigned char* d = data + i;
        crc = static_cast<std::uint16_t>(t[7][d[0] ^ (crc >> 8)] ^ t[6][d[1] ^ (crc & 0xFF)] ^ t[5][d[2]] ^
                                         t[4][d[3]] ^ t[3][d[4]] ^ t[2][d[5]] ^ t[1][d[6]] ^ t[0][d[7]]);
    }
    for (; i < count; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ t[0][(crc >> 8) ^ data[i]]);
    return crc;
}
