/*
 * Builds the byte strings of an image transfer: plain 256-byte frames, numbered blocks that end in
 * a CRC, and CR LF lines. HeaderBlock, DataBlocks and EndBlock all go through Block, which pads
 * the payload before Crc16 runs over it, so the checksum covers the fill too. ImageLines and
 * Latin1Name return nothing rather than a partial result. The CRC table, built on first use, is
 * the one thing kept between calls.
 */
#include "fuzz/support/Wire.h"

namespace wire
{
namespace
{
struct CrcTable
{
    std::uint16_t entry[256];
    CrcTable()
    {
        for (unsigned byte = 0; byte < 256; ++byte)
        {
            // The byte starts in the top half of the 16-bit register because bits leave from the
            // high end; the cast below drops what was shifted out. Byte 1 reaches 0x8000 after
            // seven shifts, so entry[1] is 0x1021.
            unsigned crc = byte << 8;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
            entry[byte] = static_cast<std::uint16_t>(crc);
        }
    }
};
} // namespace

std::uint16_t Crc16(const std::string& data)
{
    static const CrcTable table;
    unsigned crc = 0;
    for (unsigned char byte : data)
        crc = ((crc << 8) ^ table.entry[((crc >> 8) ^ byte) & 0xFF]) & 0xFFFF;
    return static_cast<std::uint16_t>(crc);
}

std::vector<std::string> EFrames(const std::string& image)
{
    // An empty image gives no frames; 300 bytes give one of 256 and one of 44.
    std::vector<std::string> frames;
    for (std::size_t at = 0; at < image.size(); at += 256)
        frames.push_back(Ch(STX) + image.substr(at, 256) + Ch(ETX));
    return frames;
}

std::string Block(unsigned number, std::string payload, std::size_t size, char fill)
{
    // This also cuts a payload longer than size, so a name over 1024 bytes loses its end.
    payload.resize(size, fill);
    const std::uint16_t crc = Crc16(payload);
    std::string block;
    block += size == 128 ? SOH : STX;
    block += static_cast<char>(number & 0xFF);
    // The number wraps at 256 and its complement follows: block 257 goes out as 0x01 0xFE.
    block += static_cast<char>(~number & 0xFF);
    block += payload;
    block += static_cast<char>(crc >> 8);
    block += static_cast<char>(crc & 0xFF);
    return block;
}

std::string HeaderBlock(const std::string& name)
{
    // A name of exactly 128 bytes takes the larger block, so at least one NUL follows it.
    return Block(0, name, name.size() < 128 ? 128 : 1024, '\0');
}

std::vector<std::string> DataBlocks(const std::string& image)
{
    std::vector<std::string> blocks;
    unsigned number = 1;
    for (std::size_t at = 0; at < image.size(); at += 1024, ++number)
    {
        const std::string piece = image.substr(at, 1024);
        blocks.push_back(Block(number, piece, piece.size() < 128 ? 128 : 1024, 0x1C));
    }
    return blocks;
}

std::string EndBlock()
{
    return Block(0, std::string(), 128, '\0');
}

std::optional<std::vector<std::string>> ImageLines(const std::string& image)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = image.find("\r\n", at)) != std::string::npos; at = end + 2)
    {
        // The limit counts the CR LF, which leaves 256 bytes of text.
        if (end + 2 - at > 258)
            return std::nullopt;
        lines.push_back(image.substr(at, end + 2 - at));
    }
    // Without any CR LF this checks the whole image, so one of blanks alone gives an empty list,
    // not a refusal.
    for (; at < image.size(); ++at)
    {
        const char c = image[at];
        if (c != ' ' && c != '\t' && c != CR && c != LF && c != 0x1A)
            return std::nullopt;
    }
    return lines;
}

std::optional<std::string> Latin1Name(const std::string& utf8)
{
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80)
        {
            bytes += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Only the two-byte forms reach U+00FF; anything longer is above it, or no UTF-8.
        if ((lead == 0xC2 || lead == 0xC3) && i + 1 < utf8.size() &&
            (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80)
        {
            // 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9.
            bytes += static_cast<char>(((lead & 0x1F) << 6) | (utf8[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        // Leads 0xC0 and 0xC1 end here too, being overlong forms of ASCII, as does a pair cut off
        // by the end.
        return std::nullopt;
    }
    return bytes;
}

std::string FileNameFrom(const std::string& bytes)
{
    std::string name;
    for (unsigned char b : bytes)
    {
        if (b == 0 || b == '/')
            name += '_';
        else if (b == 0x7F)
            name += '\xFF';
        else if (b < 0x80)
            name += static_cast<char>(b);
        else if (b < 0xA0)
            name += "\xC5\x82";
        else
        {
            // 0xE9 becomes 0xC3 0xA9, which Latin1Name turns back into 0xE9.
            name += static_cast<char>(0xC0 | (b >> 6));
            name += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return name;
}
} // namespace wire
