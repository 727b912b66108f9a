#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Bytes as the loader and the device put them on the line, composed here apart from the code
// under test, so that a fault there cannot hide in the tests' own copy of it.
namespace wire
{
constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, NAK = 0x15,
               ETB = 0x17;

inline std::string Ch(char c) { return std::string(1, c); }

// CRC-16, polynomial 0x1021 from 0, worked out bit by bit.
std::uint16_t Crc16(const std::string& bytes);

// An E-memory frame: STX, the payload, ETX.
std::string EFrame(const std::string& payload);

// A block of the block bootloader: SOH for 128 payload bytes (STX for 1024), the number and its
// complement, the payload filled up to size with fill, then the CRC, high byte first.
std::string CrcBlock(unsigned number, std::string payload, std::size_t size, char fill);
} // namespace wire
