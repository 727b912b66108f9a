// The ports users name: what the kit opens for each, and which two are one port.
#include "link/GivenPort.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

// Each row pairs a user's text with the port it must give, where an empty port means the text is
// refused.
TEST(GivenPort, EachFormOfNameAndTheNamesThatAreNone)
{
    // A bare name such as ttyUSB2 is expected under MIROLAN_DEV_ROOT, which is why that row's path
    // begins with the tree's dev folder.
    FakeSysfs tree;
    const ScopedEnv dev{"MIROLAN_DEV_ROOT", tree.Dev().c_str()};
    // A relative path is joined to the current folder and its dots are folded: ./x/../tty9 gives
    // cwd + "/tty9", though no folder x is made here.
    const std::string cwd = fs::current_path().string();
    const struct
    {
        std::string text;
        std::string port; // empty: refused
    } cases[] = {
        {"COM3", "com3"},
        {"\\\\.\\com12", "\\\\.\\com12"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"./x/../tty9", cwd + "/tty9"},
        {"ttyUSB2", tree.Dev() + "/ttyUSB2"},
        {"COM17", ""},
        {"", ""},
        {"/dev/a;b", ""},
        {"rfc2217://host:7001", "rfc2217://host:7001"},
        {"SOCKET://10.0.0.7:4001", "socket://10.0.0.7:4001"},
        {"Rfc2217://[::1]:7001", "rfc2217://[::1]:7001"},
        {"rfc2217://host", ""},
        {"socket://host:0", ""},
        {"socket://a;b:1", ""},
        {"rfc2217://::1:7001", ""},
    };
    for (const auto& c : cases)
    {
        // Fresh for each row, so a reason left by an earlier row cannot count for this one.
        std::string refusal;
        EXPECT_EQ(GivenPort(c.text, refusal), c.port) << c.text;
        // Exactly one of the two is filled: a refusal carries a reason, an accepted port none.
        EXPECT_EQ(refusal.empty(), !c.port.empty()) << c.text << ": " << refusal;
    }
}

TEST(GivenPort, OneDeviceByTwoPathsIsOnePort)
{
    // The process id keeps two runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("given-port-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "tty").put('x');
    // The two paths differ as text, so only following the link can show that they are one.
    fs::create_symlink(folder / "tty", folder / "link");
    EXPECT_TRUE(SamePort((folder / "tty").string(), (folder / "link").string()));
    EXPECT_TRUE(SamePort("com5", "com5"));
    EXPECT_FALSE(SamePort("com5", "com6"));
    // Nothing creates "other": a path that leads nowhere must compare as different.
    EXPECT_FALSE(SamePort((folder / "tty").string(), (folder / "other").string()));
    fs::remove_all(folder);
}

// Two ways of writing one URL are one port; another scheme, host or port is another.
TEST(GivenPort, OneUrlTwiceIsOnePort)
{
    const struct
    {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"rfc2217://host:7001", "RFC2217://host:7001", true},
        {"socket://[::1]:4001", "Socket://[::1]:4001", true},
        {"rfc2217://host:7001", "socket://host:7001", false},
        {"rfc2217://host:7001", "rfc2217://host:7002", false},
        {"rfc2217://host:7001", "rfc2217://other:7001", false},
        {"socket://host:1", "com1", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.same, SamePort(c.a, c.b)) << c.a << " " << c.b;
        // Asked in both orders, because the answer must not depend on which name comes first.
        EXPECT_EQ(c.same, SamePort(c.b, c.a)) << c.b << " " << c.a;
    }
}
