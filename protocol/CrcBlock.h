#pragma once

#include "protocol/Crc16.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

// The blocks of the block bootloader: SOH (128-byte payload) or STX (1024-byte payload), the block
// number modulo 256, its ones' complement, the payload, and the CRC-16 of the payload, high byte
// first.
namespace CrcBlock
{
constexpr std::size_t kShort = 128;
constexpr std::size_t kLong = 1024;
constexpr std::size_t kPayloadAt = 3;
constexpr std::size_t kOverhead = 5;
constexpr std::size_t kLongOnWire = kLong + kOverhead;
// The longest header name: the block must still hold the zero byte that ends it.
constexpr std::size_t kLongestName = kLong - 1;

// Completes a block whose first count payload bytes already stand at kPayloadAt: the rest of the
// payload (kShort or kLong bytes) becomes fill. Returns the block's length on the wire.
inline std::size_t Seal(std::vector<char>& block, unsigned number, std::size_t count,
                        std::size_t payload, char fill)
{
    const std::size_t onWire = payload + kOverhead;
    if (block.size() < onWire)
        block.resize(onWire);
    count = std::min(count, payload);
    std::fill(block.begin() + kPayloadAt + count, block.begin() + kPayloadAt + payload, fill);
    block[0] = payload == kShort ? 0x01 : 0x02;
    block[1] = static_cast<char>(number & 0xFF);
    block[2] = static_cast<char>(0xFF - (number & 0xFF));
    const std::uint16_t crc =
        Crc16Xmodem(reinterpret_cast<const unsigned char*>(block.data() + kPayloadAt), payload);
    block[kPayloadAt + payload] = static_cast<char>(crc >> 8);
    block[kPayloadAt + payload + 1] = static_cast<char>(crc & 0xFF);
    return onWire;
}

// Block 0 with the file name followed by zero bytes: a short block for a name of up to 127 bytes,
// a long one otherwise. Returns 0, leaving block as it was, when the name does not fit.
inline std::size_t ComposeHeader(std::vector<char>& block, const std::string& name)
{
    if (name.size() > kLongestName)
        return 0;
    const std::size_t payload = name.size() < kShort ? kShort : kLong;
    if (block.size() < payload + kOverhead)
        block.resize(payload + kOverhead);
    std::copy(name.begin(), name.end(), block.begin() + kPayloadAt);
    return Seal(block, 0, name.size(), payload, '\0');
}
} // namespace CrcBlock
