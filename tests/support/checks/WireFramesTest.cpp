// The tests' own wire builders, against known values: a fault in them would hide one elsewhere.
#include "tests/support/WireFrames.h"

#include <gtest/gtest.h>

using namespace wire;

TEST(WireFrames, CrcGivesTheCheckValue)
{
    EXPECT_EQ(0x31C3, Crc16("123456789"));
    EXPECT_EQ(0, Crc16(""));
}

TEST(WireFrames, EFrameWrapsThePayloadAsItIs)
{
    EXPECT_EQ(std::string("\x02" "a\x03" "b\x03", 5), EFrame("a\x03" "b"));
}

TEST(WireFrames, CrcBlockHasItsLayoutAndACrcThatChecksOut)
{
    struct Case
    {
        unsigned number;
        std::size_t size;
        char start, numberByte, complement;
    };
    for (const Case& c : {Case{1, 128, SOH, '\x01', '\xFE'}, Case{2, 1024, STX, '\x02', '\xFD'},
                          Case{256, 128, SOH, '\x00', '\xFF'}})
    {
        const std::string block = CrcBlock(c.number, "AB", c.size, '\x1A');
        ASSERT_EQ(c.size + 5, block.size()) << c.number;
        EXPECT_EQ(c.start, block[0]);
        EXPECT_EQ(c.numberByte, block[1]);
        EXPECT_EQ(c.complement, block[2]);
        EXPECT_EQ("AB" + std::string(c.size - 2, '\x1A'), block.substr(3, c.size));
        // The CRC high byte first: the payload followed by it leaves no remainder.
        EXPECT_EQ(0, Crc16(block.substr(3))) << c.number;
    }
}
