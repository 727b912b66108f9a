/*
 * Builds frames and blocks as plain strings; the block's checksum covers the filled-up payload,
 * not its header.
 */
#include "tests/support/WireFrames.h"

namespace wire
{
std::uint16_t Crc16(const std::string& bytes)
{
    unsigned crc = 0;
    for (const char c : bytes)
    {
        // The cast to unsigned char stops sign extension: 0xA5 must enter as 0xA5, not 0xFFFFFFA5.
        // Bits shifted past the sixteenth are masked off at the end.
        crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    }
    return static_cast<std::uint16_t>(crc & 0xFFFF);
}

std::string EFrame(const std::string& payload)
{
    return Ch(STX) + payload + Ch(ETX);
}

std::string CrcBlock(unsigned number, std::string payload, std::size_t size, char fill)
{
    payload.resize(size, fill);
    const std::uint16_t crc = Crc16(payload);
    std::string block;
    block += size == 128 ? SOH : STX;
    // The number wraps at a byte: 256 goes out as 0x00 with the complement 0xFF.
    block += static_cast<char>(number & 0xFF);
    block += static_cast<char>(0xFF - (number & 0xFF));
    block += payload;
    block += static_cast<char>(crc >> 8);
    block += static_cast<char>(crc & 0xFF);
    return block;
}
} // namespace wire
