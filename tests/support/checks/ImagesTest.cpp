// The image builders: HEX lines a device takes, the fill a block bootloader keeps, the patterns.
#include "tests/support/Images.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace
{
// Each line's bytes, the checksum included, add up to 0 modulo 256.
bool ChecksOut(const std::string& line)
{
    // Starts at 1 to skip the colon, then takes two hex digits a byte. For :020000000102FB the sum
    // is 02 + 01 + 02 + FB = 0x100, whose low byte is 0.
    unsigned sum = 0;
    for (std::size_t at = 1; at + 1 < line.size(); at += 2)
        sum += std::stoul(line.substr(at, 2), nullptr, 16);
    return (sum & 0xFF) == 0;
}

std::size_t Values(const std::string& bytes)
{
    // A set keeps one of each, so its size is the number of different byte values.
    return std::set<char>(bytes.begin(), bytes.end()).size();
}
} // namespace

TEST(Images, IntelHexGivesTheKnownLines)
{
    EXPECT_EQ(":020000000102FB\r\n:00000001FF\r\n", IntelHexImage("\x01\x02"));
    // The literal is split into header, 16 data bytes and checksum for reading; the compiler joins
    // the parts.
    EXPECT_EQ(":10000000" "00254A6F94B9DE03284D7297BCE1062B" "98\r\n:00000001FF\r\n", HexImage(1));
}

TEST(Images, IntelHexLinesCountTheirAddressesAndCheckOut)
{
    std::istringstream text(IntelHexImage(std::string(40, '\xA5')));
    // 40 bytes make lines of 16, 16 and 8, at addresses 0x0000, 0x0010 and 0x0020, then the end
    // record.
    const char* const starts[] = {":10000000", ":10001000", ":08002000", ":00000001FF"};
    std::string line;
    for (const char* start : starts)
    {
        ASSERT_TRUE(std::getline(text, line)) << start;
        EXPECT_EQ(0u, line.rfind(start, 0)) << line;
        // getline removes only the LF, so a CR left at the end proves the line ended in CR LF.
        EXPECT_EQ('\r', line.back());
        line.pop_back();
        EXPECT_TRUE(ChecksOut(line)) << line;
    }
    EXPECT_FALSE(std::getline(text, line));
    EXPECT_NE(HexImage(2, 1), HexImage(2, 7));
}

TEST(Images, StoredBlockImageFillsTheLastBlockWhole)
{
    const struct
    {
        // A rest under 128 bytes is expected to fill a 128-byte block, a longer one a 1024-byte
        // block. So 1100 = 1024 + 76 is stored as 1152 and 2000 = 1024 + 976 as 2048, while 128
        // already takes the large block.
        std::size_t size, stored;
    } cases[] = {{100, 128}, {127, 128}, {128, 1024}, {1024, 1024}, {1100, 1152}, {2000, 2048}};
    for (const auto& c : cases)
    {
        const std::string image(c.size, 'x');
        const std::string stored = StoredBlockImage(image);
        EXPECT_EQ(c.stored, stored.size()) << c.size;
        EXPECT_EQ(image + std::string(c.stored - c.size, '\x1C'), stored) << c.size;
    }
}

TEST(Images, PatternsHoldEveryValueAndDoNotRepeatABlock)
{
    EXPECT_EQ(256u, Values(Pattern(1024)));
    // If the second 256 bytes equalled the first, a test could not notice one sent in place of the
    // other.
    EXPECT_NE(Pattern(512).substr(0, 256), Pattern(512).substr(256));
    EXPECT_EQ(256u, Values(SeededPattern(256, 3)));
    EXPECT_NE(SeededPattern(64, 1), SeededPattern(64, 2));
    EXPECT_EQ(256u, Values(RandomImage(8192, 5)));
    // The same seed has to give the same bytes, or a failure could not be repeated.
    EXPECT_EQ(RandomImage(100, 5), RandomImage(100, 5));
    EXPECT_NE(RandomImage(100, 5), RandomImage(100, 6));
}
