#pragma once

// What the loader puts on the line and what it makes of the device's replies, written apart from
// the protocol's own code so that the fuzz targets check it rather than repeat it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wire
{
constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, CR = 0x0D,
               LF = 0x0A, ETB = 0x17;

inline std::string Ch(char c)
{
    return std::string(1, c);
}

// CRC-16/XMODEM from its table.
std::uint16_t Crc16(const std::string& data);

// The E-memory frames of an image: 256 bytes each, the last one shorter.
std::vector<std::string> EFrames(const std::string& image);

// A block of the block bootloader: payload filled up to size (128 or 1024) with fill.
std::string Block(unsigned number, std::string payload, std::size_t size, char fill);
// Header block 0 carrying name; the data blocks of image; the end block.
std::string HeaderBlock(const std::string& name);
std::vector<std::string> DataBlocks(const std::string& image);
std::string EndBlock();

// The lines of a line bootloader image, CR LF included; nothing when the image cannot go out
// whole (a line over 258 bytes, or anything but blanks after the last CR LF).
std::optional<std::vector<std::string>> ImageLines(const std::string& image);

// A file name (UTF-8 bytes) as the device gets it: one byte a character. Nothing when it is not
// UTF-8 or has a character above U+00FF.
std::optional<std::string> Latin1Name(const std::string& utf8);

// A name for a file from fuzz bytes: ASCII as it is, 0xA0-0xFF as that Latin-1 character in
// UTF-8, 0x80-0x9F as U+0142 (no Latin-1 form), 0x7F as a byte that is no UTF-8; never '/' or NUL.
std::string FileNameFrom(const std::string& bytes);

// C white space, as strtol skips it.
inline bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace wire
