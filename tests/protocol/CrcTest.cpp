/*
 * Checks the table-driven CRC from two sides: against wire::Crc16 over many lengths and byte
 * values, and against fixed values taken through CLongProtocol::CRC16. The block tests lean on
 * that result: Seal is compared with a string whose last two bytes come from CRC16, and
 * ComposeHeader is checked byte by byte for marker, number, complement and padding. Each test
 * builds its own buffers, so no state passes between them and their order does not matter.
 */
#include "protocol/Crc16.h"
#include "protocol/CrcBlock.h"
#include "protocol/LongProtocol.h"
#include "tests/support/WireFrames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace
{
// The definition, one bit at a time: what the table-driven function must agree with.
std::uint16_t BitwiseCrc16(const unsigned char* data, std::size_t count)
{
    return wire::Crc16(std::string(reinterpret_cast<const char*>(data), count));
}

TEST(Crc16, GivesTheCheckValue)
{
    // A list of characters, not a string literal: sizeof gives 9, with no ending zero to enter the
    // CRC.
    const unsigned char check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(0x31C3, Crc16Xmodem(check, sizeof check));
}

TEST(Crc16, AgreesWithTheBitwiseDefinition)
{
    // Every byte value alone reaches every entry of the first table; after a first byte, the
    // entry is picked by the running CRC too. Every length up to a long block and one more takes
    // every table at every offset, with and without a tail of single bytes.
    for (unsigned first = 0; first < 256; ++first)
        for (unsigned second : {0x00u, 0x5Au, 0xFFu})
        {
            const unsigned char bytes[2] = {static_cast<unsigned char>(first),
                                            static_cast<unsigned char>(second)};
            ASSERT_EQ(BitwiseCrc16(bytes, 1), Crc16Xmodem(bytes, 1)) << first;
            ASSERT_EQ(BitwiseCrc16(bytes, 2), Crc16Xmodem(bytes, 2)) << first << " " << second;
        }
    // A fixed seed: std::mt19937 gives the same sequence everywhere, so a failing length fails
    // again on the next run.
    std::mt19937 random(20240611);
    std::vector<unsigned char> data(CrcBlock::kLong + 1);
    for (unsigned char& byte : data)
        byte = static_cast<unsigned char>(random());
    for (std::size_t count = 0; count <= data.size(); ++count)
        ASSERT_EQ(BitwiseCrc16(data.data(), count), Crc16Xmodem(data.data(), count)) << count;
}

struct CrcCase
{
    const char* label;
    // A std::string carries its own length, so zero bytes inside or at the front of a case still
    // count.
    std::string data;
    int expected;
};

// Reference values of CRC-16/XMODEM from an independent implementation.
std::vector<CrcCase> CrcCases()
{
    std::string all(256, '\0');
    std::iota(all.begin(), all.end(), 0);
    // The explicit length 2 keeps the pair whole: taken as a plain literal it would end at its
    // leading zero and add nothing. 64 pairs make 128 bytes.
    std::string alternating;
    for (int i = 0; i < 64; ++i)
        alternating += std::string("\x00\xFF", 2);
    return {
        {"check string", "123456789", 0x31C3},
        {"128 zeros", std::string(128, '\0'), 0x0000},
        {"0xFF", "\xFF", 0x1EF0},
        {"0x80", "\x80", 0x9188},
        {"high bytes", "\xFE\xED\xFA\xCE", 0x1BFF},
        {"every byte value", all, 0x7E55},
        {"zero and 0xFF", alternating, 0xCF0A},
    };
}

TEST(Crc16, MatchesTheReferenceValues)
{
    for (const CrcCase& c : CrcCases())
        EXPECT_EQ(c.expected, CLongProtocol::CRC16(c.data.data(), static_cast<int>(c.data.size())))
            << c.label;
}

TEST(Crc16, CountsOnlyTheGivenBytesAndNothingForNoBytes)
{
    const char data[] = "123456789XYZ";
    EXPECT_EQ(0x31C3, CLongProtocol::CRC16(data, 9));
    EXPECT_EQ(0, CLongProtocol::CRC16(data, 0));
    // A negative count is taken as no bytes rather than converted to a huge unsigned length.
    EXPECT_EQ(0, CLongProtocol::CRC16(data, -5));
}

TEST(CrcBlock, SealFillsThePayloadAndAppendsTheCrcHighByteFirst)
{
    // The filling 0x55 differs from the pad byte 0x1C, so payload bytes that Seal failed to fill
    // would show in the comparison.
    std::vector<char> block(CrcBlock::kLongOnWire + 1, '\x55');
    block[3] = 'A';
    // One payload byte is already in place at index 3, and Seal pads the other 127. Of the number
    // 0x1FE only the low byte 0xFE goes out, followed by its complement 0x01. The size is 3 + 128
    // + 2 = 133.
    const size_t size = CrcBlock::Seal(block, 0x1FE, 1, CrcBlock::kShort, 0x1C);
    ASSERT_EQ(133u, size);
    std::string payload = "A" + std::string(127, '\x1C');
    const int crc = CLongProtocol::CRC16(payload.data(), 128);
    const std::string expected = std::string("\x01\xFE\x01", 3) + payload +
                                 static_cast<char>(crc >> 8) + static_cast<char>(crc & 0xFF);
    EXPECT_EQ(expected, std::string(block.data(), size));
}

TEST(CrcBlock, HeaderTakesNamesThatLeaveRoomForTheirEndingZero)
{
    // The lengths sit on both sides of each limit: 127 plus a zero just fills a short payload, 128
    // needs the long one, 1023 plus a zero fills that, and 1024 fits nowhere.
    struct
    {
        size_t nameLength;
        size_t onWire; // 0: refused
    } cases[] = {{1, 133}, {127, 133}, {128, 1029}, {1023, 1029}, {1024, 0}, {5000, 0}};
    for (const auto& c : cases)
    {
        std::vector<char> block(CrcBlock::kLongOnWire + 1, '\x55');
        const std::vector<char> before = block;
        const std::string name(c.nameLength, 'n');
        const size_t size = CrcBlock::ComposeHeader(block, name);
        EXPECT_EQ(c.onWire, size) << c.nameLength;
        if (size == 0)
        {
            EXPECT_EQ(before, block) << "a refused name leaves the block alone";
            continue;
        }
        // Three bytes in front and two of CRC surround the payload: 133 leaves 128, 1029 leaves
        // 1024.
        const size_t payload = size - 5;
        EXPECT_EQ(payload == 128 ? '\x01' : '\x02', block[0]);
        EXPECT_EQ('\x00', block[1]);
        EXPECT_EQ('\xFF', block[2]);
        EXPECT_EQ(name, std::string(block.data() + 3, c.nameLength));
        EXPECT_EQ(std::string(payload - c.nameLength, '\0'),
                  std::string(block.data() + 3 + c.nameLength, payload - c.nameLength));
    }
}
} // namespace
