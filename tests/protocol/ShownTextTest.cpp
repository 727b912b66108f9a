// Names from the device and local paths as they go to a terminal or a log.
#include "protocol/DeviceText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(ShownText, DeviceNamesAndPathsShowEveryByteThatIsNoPrintableText)
{
    struct Case
    {
        std::string bytes, device, path;
    };
    const Case cases[] = {
        {"POM001", "POM001", "POM001"},
        {"a\nb\rc\td", "a\\nb\\rc\\td", "a\\nb\\rc\\td"},
        {"back\\slash", "back\\\\slash", "back\\\\slash"},
        {"\x1b[2J\x07\x7f", "\\x1b[2J\\x07\\x7f", "\\x1b[2J\\x07\\x7f"},
        // Latin-1 from the device is escaped; valid UTF-8 of a path stays.
        {"caf\xc3\xa9", "caf\\xc3\\xa9", "caf\xc3\xa9"},
        {"\xe9t\xe9", "\\xe9t\\xe9", "\\xe9t\\xe9"},
        // A C1 control (U+009B, CSI), an overlong '/', a surrogate, a cut sequence.
        {"\xc2\x9b" "1m", "\\xc2\\x9b1m", "\\xc2\\x9b1m"},
        {"\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
        {"x\xe2\x82", "x\\xe2\\x82", "x\\xe2\\x82"},
        {std::string("nul\0in", 6), "nul\\x00in", "nul\\x00in"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ShownDeviceText(c.bytes), c.device) << c.device;
        EXPECT_EQ(EscapePath(c.bytes), c.path) << c.path;
    }
    EXPECT_EQ(Latin1ToUtf8("\xe9t\xe9"), "\xc3\xa9t\xc3\xa9");
}
} // namespace
