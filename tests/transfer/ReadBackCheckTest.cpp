// Upload, then verify: an E-memory read back held against the image.
#include "transfer/ReadBackCheck.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
TEST(ReadBack, TheImagesLengthCountsAndTheFirstDifferenceIsFound)
{
    TempDir dir;
    const std::string image = dir.Path() + "/image", memory = dir.Path() + "/memory";
    std::string bytes(200000, '\0');
    // 7 is odd, so the low byte runs through all 256 values before it repeats.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    WriteFile(image, bytes);

    struct Case
    {
        std::string memory;
        ReadBackCheck::Verdict verdict;
        std::uint64_t at; // Differs: the offset; Short: the bytes read back
    };
    std::string late = bytes;
    // Inverting every bit is sure to change the byte, and at 150000 the difference lies far into
    // the file.
    late[150000] = static_cast<char>(~late[150000]);
    // The image starts with byte 0, so 0x01 in its place differs at offset 0. The last two are cut
    // short without any differing byte: 70000 bytes match and then end, and an empty memory is
    // Short with 0 read back.
    const Case cases[] = {
        {bytes, ReadBackCheck::Verdict::Same, 0},
        // A memory larger than the image: the rest is the memory's own.
        {bytes + std::string(5000, '\xff'), ReadBackCheck::Verdict::Same, 0},
        {"\x01" + bytes.substr(1), ReadBackCheck::Verdict::Differs, 0},
        {late, ReadBackCheck::Verdict::Differs, 150000},
        {bytes.substr(0, 70000), ReadBackCheck::Verdict::Short, 70000},
        {std::string(), ReadBackCheck::Verdict::Short, 0},
    };
    for (const Case& c : cases)
    {
        // Each case overwrites the same file, and WriteFile truncates it, so a short memory keeps
        // nothing of the longer one before.
        WriteFile(memory, c.memory);
        const ReadBackCheck check = CompareReadBack(image, memory);
        EXPECT_EQ(check.verdict, c.verdict) << c.memory.size();
        // The offset and the lengths are checked just for the verdict they belong to; for Same, at
        // is not looked at.
        if (c.verdict == ReadBackCheck::Verdict::Differs)
        {
            EXPECT_EQ(check.offset, c.at);
        }
        if (c.verdict == ReadBackCheck::Verdict::Short)
        {
            EXPECT_EQ(check.readBack, c.at);
            EXPECT_EQ(check.image, bytes.size());
        }
    }
    // A missing file is told apart from an empty one, which counted as Short above.
    EXPECT_EQ(CompareReadBack(image, dir.Path() + "/none").verdict,
              ReadBackCheck::Verdict::Unreadable);
}
} // namespace
