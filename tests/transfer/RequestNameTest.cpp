// A name the device cannot be given is refused in words before the device is woken.
#include "transfer/Requests.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(RequestName, TheNamePartShownEscapedAndCutWithTheLimit)
{
    const std::string tail = " cannot be sent to the device: it must be at most 8 bytes, each "
                             "character one byte (Latin-1)";
    const std::pair<wxString, std::string> cases[] = {
        {"/tmp/out/POM001-long.txt", "'POM001-long.txt'"},
        {wxString::FromUTF8("dir/a\nb\xe2\x82\xac.txt"), "'a\\nb\xe2\x82\xac.txt'"},
        {"d/" + std::string(70, 'x'), "'" + std::string(64, 'x') + "'"},
    };
    for (const auto& [path, shown] : cases)
        EXPECT_EQ(UnsendableName(path, 8), "the name " + shown + tail) << shown;
}
} // namespace
