/*
 * Makes repeatable byte strings from a seed or from position arithmetic, and derives from given
 * bytes their Intel HEX text or their block-padded copy. No state is kept between calls.
 */
#include "tests/support/Images.h"

#include <algorithm>
#include <cstdio>
#include <random>

std::string RandomImage(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string image(size, '\0');
    for (char& c : image)
        c = static_cast<char>(byte(generator));
    return image;
}

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    // 7 * i alone repeats every 256 bytes; i / 251 breaks that, so offset 0 holds 0 and offset 256
    // holds 1.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

std::string SeededPattern(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    // 29 is odd, so any 256 bytes in a row hold each value once.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 29 + seed) & 0xFF);
    return bytes;
}

std::string IntelHexImage(const std::string& bytes)
{
    std::string text;
    char part[8];
    for (std::size_t at = 0; at < bytes.size(); at += 16)
    {
        const std::size_t count = std::min<std::size_t>(16, bytes.size() - at);
        unsigned sum = static_cast<unsigned>(count) + ((at >> 8) & 0xFF) + (at & 0xFF);
        std::snprintf(part, sizeof part, ":%02X", static_cast<unsigned>(count));
        text += part;
        // The address field has 16 bits and no extended address record is written, so bytes must
        // fit in 64 KiB.
        std::snprintf(part, sizeof part, "%04X00", static_cast<unsigned>(at & 0xFFFF));
        text += part;
        for (std::size_t i = 0; i < count; ++i)
        {
            const auto value = static_cast<unsigned char>(bytes[at + i]);
            sum += value;
            std::snprintf(part, sizeof part, "%02X", value);
            text += part;
        }
        // The checksum brings the record's sum to 0 modulo 256; the outer mask turns 0x100 into 00
        // when the sum is already there.
        std::snprintf(part, sizeof part, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
        text += part;
    }
    return text + ":00000001FF\r\n";
}

std::string HexImage(int count, unsigned addressFactor)
{
    std::string bytes;
    for (unsigned address = 0; address < static_cast<unsigned>(count) * 16; address += 16)
        for (unsigned i = 0; i < 16; ++i)
            bytes += static_cast<char>((address * addressFactor + i * 37) & 0xFF);
    return IntelHexImage(bytes);
}

std::string StoredBlockImage(const std::string& image)
{
    // 1100 bytes leave 76, so 52 fill bytes make 1152; 1152 bytes leave 128, which takes a 1024
    // block and 896 fill bytes. Whole multiples of 1024, and an empty image, stay as they are.
    const std::size_t last = image.size() % 1024;
    if (last == 0)
        return image;
    return image + std::string((last < 128 ? 128 : 1024) - last, '\x1C');
}
