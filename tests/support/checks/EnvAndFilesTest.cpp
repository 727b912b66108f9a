// Environment and file helpers: what a test sets is undone, what it writes reads back the same.
#include "tests/support/SameBytes.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Keeps an unset variable apart from an empty one, and copies the value so that later changes to
// the environment cannot alter it.
std::optional<std::string> Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}
} // namespace

TEST(ScopedEnv, SetsAndRemovesForItsScopeOnly)
{
    // Fixes a known start, one variable set and one unset. The inner scope reverses both, so
    // restoring a value and restoring an absence are each tested.
    const ScopedEnv before(EnvValues{{"MIROLAN_TEST_A", "old"}, {"MIROLAN_TEST_B", std::nullopt}});
    {
        const ScopedEnv inner(
            EnvValues{{"MIROLAN_TEST_A", std::nullopt}, {"MIROLAN_TEST_B", "new"}});
        EXPECT_EQ(std::nullopt, Env("MIROLAN_TEST_A"));
        EXPECT_EQ("new", Env("MIROLAN_TEST_B"));
    }
    EXPECT_EQ("old", Env("MIROLAN_TEST_A"));
    EXPECT_EQ(std::nullopt, Env("MIROLAN_TEST_B"));
    {
        const ScopedEnv noPorts{NoComVariables()};
        // Set on top of the cleared ports, so the value read below can only come from this one.
        const ScopedEnv one("MIROLAN_COM16", "/dev/pts/9");
        EXPECT_EQ("/dev/pts/9", Env(ComVariable(16).c_str()));
    }
}

TEST(ScopedEnv, NoComVariablesClearsEveryPortAndGivesThemBack)
{
    // The first and last port of the range, where a loop that is off by one would show.
    const ScopedEnv set(EnvValues{{"MIROLAN_COM1", "/a"}, {"MIROLAN_COM16", "/b"}});
    {
        const ScopedEnv noPorts{NoComVariables()};
        for (int n = 1; n <= 16; ++n)
            EXPECT_EQ(std::nullopt, Env(ComVariable(n).c_str())) << n;
    }
    EXPECT_EQ("/a", Env("MIROLAN_COM1"));
    EXPECT_EQ("/b", Env("MIROLAN_COM16"));
}

TEST(TempHome, PointsHomeAndConfigAtItselfAndGivesThemBack)
{
    // Known outer values make the result independent of who runs the test, and the unset one has
    // to come back unset, not empty.
    const ScopedEnv outside(
        EnvValues{{"HOME", "/home/somebody"}, {"XDG_CONFIG_HOME", std::nullopt}});
    // Kept outside the scope, since the last check needs the path after home is gone.
    std::string path;
    {
        const TempHome home;
        path = home.Path();
        EXPECT_EQ(path, Env("HOME"));
        EXPECT_EQ(path + "/config", Env("XDG_CONFIG_HOME"));
        EXPECT_EQ(path + "/config/Mirolan Loader.conf", home.ConfigFile());
    }
    EXPECT_EQ("/home/somebody", Env("HOME"));
    EXPECT_EQ(std::nullopt, Env("XDG_CONFIG_HOME"));
    EXPECT_FALSE(FileExists(path));
}

TEST(TestFiles, WhatIsWrittenReadsBackByteForByte)
{
    const TempDir dir;
    const std::string path = dir.Path() + "/bytes.bin";
    // The length is given because the first byte is a NUL, which would otherwise end the string at
    // once. CR LF and 0x1A would show any text-mode handling.
    const std::string bytes("\0\xFF\r\n\x1A end", 9);
    WriteFile(path, bytes);
    EXPECT_EQ(bytes, ReadFile(path));
    // Five bytes over the nine already there: a file that was not truncated would keep the old
    // tail.
    WriteFile(path, "short", 0600);
    EXPECT_EQ("short", ReadFile(path));
    struct stat status;
    ASSERT_EQ(0, ::stat(path.c_str(), &status));
    // st_mode also carries the file type, so only the permission bits are compared.
    EXPECT_EQ(0600u, status.st_mode & 0777);
    EXPECT_TRUE(FileExists(path));
    EXPECT_FALSE(FileExists(dir.Path() + "/missing"));
    EXPECT_EQ("", ReadFile(dir.Path() + "/missing"));
    // The parent folder is missing, and WriteFile does not create it.
    EXPECT_THROW(WriteFile(dir.Path() + "/missing/file", "x"), std::runtime_error);
}

TEST(TestFiles, OpenDescriptorCountSeesADescriptorComeAndGo)
{
    const std::size_t before = OpenDescriptorCount();
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Both counts include the descriptor used for counting, so it cancels out and only fd makes
    // the difference.
    EXPECT_EQ(before + 1, OpenDescriptorCount());
    ::close(fd);
    EXPECT_EQ(before, OpenDescriptorCount());
}

TEST(SameBytes, SaysWhereTheBytesFirstDiffer)
{
    EXPECT_TRUE(SameBytes("abc", "abc"));
    // The strings part at the third character, c against X, hence offset 2 in the message.
    const auto differ = SameBytes("abcd", "abXd");
    EXPECT_FALSE(differ);
    EXPECT_NE(std::string::npos, std::string(differ.message()).find("offset 2"));
    // One is the beginning of the other: a difference in length alone has to count.
    EXPECT_FALSE(SameBytes("abc", "ab"));
}
