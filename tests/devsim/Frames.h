#pragma once

#include "protocol/Crc16.h"

#include <string>

// Bytes as the loader puts them on the line, built independently of the device's code.
namespace frames
{
constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, NAK = 0x15,
               ETB = 0x17;

inline std::string Ch(char c) { return std::string(1, c); }

// A CRC block of size (128 or 1024) payload bytes: payload filled up with fill.
inline std::string CrcBlock(unsigned number, std::string payload, std::size_t size, char fill)
{
    payload.resize(size, fill);
    const auto crc = Crc16Xmodem(reinterpret_cast<const unsigned char*>(payload.data()), size);
    std::string block;
    block += size == 128 ? SOH : STX;
    block += static_cast<char>(number & 0xFF);
    block += static_cast<char>(0xFF - (number & 0xFF));
    block += payload;
    block += static_cast<char>(crc >> 8);
    block += static_cast<char>(crc & 0xFF);
    return block;
}

// An E-memory frame.
inline std::string Frame(const std::string& data)
{
    return Ch(STX) + data + Ch(ETX);
}

// Bytes that include every value, line controls among them.
inline std::string Pattern(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 29 + seed) & 0xFF);
    return bytes;
}
} // namespace frames
