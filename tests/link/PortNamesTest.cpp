/*
 * Checks how a port name turns into a device path, and which of three sources wins: an environment
 * variable, then the user's setting, then the built-in table. ResolvePortName takes the text a
 * user would give, PortDevicePath takes a number, and both report the path together with its
 * source. The tests set up a TempHome first, and those that touch COM names also clear the COM
 * variables, since a value left over from the machine would outrank the table. No device is opened
 * here, so the paths need not exist.
 */
#include "config/UserConfigFile.h"
#include "link/PortFactory.h"
#include "link/PortNames.h"
#include "link/ctb/DeviceNames.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Flushing puts the entry in the file before the caller goes on to resolve a name. Call it with a
// TempHome already in place.
void WriteSetting(const char* key, const char* value)
{
    auto file = OpenUserConfigFile();
    file->Write(key, wxString(value));
    file->Flush();
}
} // namespace

TEST(PortNames, EachPortStandsForItsDeviceByDefault)
{
    TempHome home;
    const ScopedEnv clean{NoComVariables()};
    // Indexed by port number less one. The USB names are not contiguous: COM5 to COM8 take ttyUSB0
    // to ttyUSB3, and COM13, at index 12, goes on with ttyUSB4 after the ACM block.
    const char* const expected[] = {
        "/dev/ttyS0",   "/dev/ttyS1",   "/dev/ttyS2",   "/dev/ttyS3",
        "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3",
        "/dev/ttyACM0", "/dev/ttyACM1", "/dev/ttyACM2", "/dev/ttyACM3",
        "/dev/ttyUSB4", "/dev/ttyUSB5", "/dev/ttyUSB6", "/dev/ttyUSB7",
    };
    for (int port = 1; port <= ctb::kPortCount; ++port)
    {
        SCOPED_TRACE(port);
        EXPECT_EQ(expected[port - 1], DefaultPortDevicePath(port));
        const auto resolved = ResolvePortName(ctb::PortDeviceName(port));
        ASSERT_TRUE(resolved);
        EXPECT_EQ(expected[port - 1], resolved->path);
        EXPECT_EQ(PortPathSource::Table, resolved->source);
    }
    // Outside 1 to 16 the two functions differ: one gives an empty string, the other an empty
    // optional.
    EXPECT_EQ("", DefaultPortDevicePath(0));
    EXPECT_EQ("", DefaultPortDevicePath(17));
    EXPECT_FALSE(PortDevicePath(17));
}

TEST(PortNames, NamesThatAreAcceptedAndNamesThatAreNot)
{
    TempHome home;
    const ScopedEnv clean{NoComVariables()};
    const struct
    {
        const char* name;
        int port; // 0: not a port name
    } cases[] = {
        {"com3", 3},     {"COM3", 3},    {"\\\\.\\com3", 3}, {"\\\\.\\COM16", 16}, {"com10", 10},
        {"com0", 0},     {"com17", 0},   {"com03", 0},       {"com", 0},           {"com1x", 0},
        {"xcom1", 0},    {"\\com1", 0},  {"", 0},            {"ttyS0", 0},         {" com1", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.port, ctb::PortNumberOf(c.name));
        const auto resolved = ResolvePortName(c.name);
        // Also demands that a refused name resolves to nothing, instead of falling through as a
        // path.
        ASSERT_EQ(c.port != 0, resolved.has_value());
        if (resolved)
        {
            EXPECT_EQ(DefaultPortDevicePath(c.port), resolved->path);
        }
    }
}

TEST(PortNames, ADevicePathIsTakenAsItself)
{
    TempHome home;
    for (const char* path : {"/dev/ttyUSB0", "/dev/pts/7", "/dev/serial/by-id/usb-Mirolan_QL-if00"})
    {
        const auto resolved = ResolvePortName(path);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(path, resolved->path);
        EXPECT_EQ(PortPathSource::AsGiven, resolved->source);
    }
}

TEST(PortNames, EnvironmentWinsOverTheSettingWhichWinsOverTheTable)
{
    TempHome home;
    const ScopedEnv clean{NoComVariables()};
    WriteSetting("/Ports/COM3", "/dev/serial/by-id/usb-device-if00");
    WriteSetting("/Ports/COM5", "ttyUSB9");
    WriteSetting("/Ports/COM6", "   ");

    auto com3 = ResolvePortName(ctb::COM3);
    ASSERT_TRUE(com3);
    EXPECT_EQ("/dev/serial/by-id/usb-device-if00", com3->path);
    EXPECT_EQ(PortPathSource::UserSetting, com3->source);
    EXPECT_EQ("setting /Ports/COM3", DescribePortPathSource(3, com3->source));

    {
        // The inner scope ends the override, so the next block starts with the variable unset
        // again.
        ScopedEnv env("MIROLAN_COM3", "/dev/pts/42");
        com3 = ResolvePortName("\\\\.\\com3");
        ASSERT_TRUE(com3);
        EXPECT_EQ("/dev/pts/42", com3->path);
        EXPECT_EQ(PortPathSource::Environment, com3->source);
        EXPECT_EQ("MIROLAN_COM3", DescribePortPathSource(3, com3->source));
    }
    {
        // A variable that is set but empty counts as unset, so the setting applies.
        ScopedEnv blank("MIROLAN_COM3", "");
        EXPECT_EQ("/dev/serial/by-id/usb-device-if00", ResolvePortName(ctb::COM3)->path);
    }
    // A bare device name lives under /dev; a blank setting counts as none; other ports keep
    // the table.
    EXPECT_EQ("/dev/ttyUSB9", PortDevicePath(5)->path);
    EXPECT_EQ("/dev/ttyUSB1", PortDevicePath(6)->path);
    EXPECT_EQ(PortPathSource::Table, PortDevicePath(6)->source);
    EXPECT_EQ("/dev/ttyS3", PortDevicePath(4)->path);
    {
        // Spaces around the value are trimmed, and a value without a leading slash gets /dev/ in
        // front even when it contains a slash itself.
        ScopedEnv env("MIROLAN_COM4", " pts/9 ");
        EXPECT_EQ("/dev/pts/9", PortDevicePath(4)->path);
    }
}

// A COM pointed at a serial device server: its URL stands as written, from wherever it comes, and
// is what the port opens.
TEST(PortNames, ANetworkPortsUrlStandsAsItIs)
{
    TempHome home;
    const ScopedEnv clean{NoComVariables()};
    WriteSetting("/Ports/COM3", "rfc2217://host:7001");
    // Declared after clean and so destroyed before it: this variable is undone first, then the
    // original environment comes back. The value is trimmed, while its upper-case scheme is kept.
    const ScopedEnv env("MIROLAN_COM4", " SOCKET://[::1]:4001 ");
    const struct
    {
        const char* name;
        const char* path;
        PortPathSource source;
        // What the port is told to open. It equals path for a URL, but for com5 it stays the name
        // although path is already /dev/ttyUSB0.
        const char* target;
        const char* described;
    } cases[] = {
        {"com3", "rfc2217://host:7001", PortPathSource::UserSetting, "rfc2217://host:7001",
         "COM3 = rfc2217://host:7001"},
        {"COM4", "SOCKET://[::1]:4001", PortPathSource::Environment, "SOCKET://[::1]:4001",
         "COM4 = SOCKET://[::1]:4001"},
        {"socket://10.0.0.7:4001", "socket://10.0.0.7:4001", PortPathSource::AsGiven,
         "socket://10.0.0.7:4001", "socket://10.0.0.7:4001"},
        // A serial port's name is left for the serial kit to resolve.
        {"com5", "/dev/ttyUSB0", PortPathSource::Table, "com5", "COM5 = /dev/ttyUSB0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::optional<PortPath> resolved = ResolvePortName(c.name);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(c.path, resolved->path);
        EXPECT_EQ(c.source, resolved->source);
        EXPECT_EQ(c.target, PortTarget(c.name));
        std::string source;
        EXPECT_EQ(c.described, DescribePortDevice(c.name, source));
    }
    std::string source;
    DescribePortDevice("com4", source);
    EXPECT_EQ("device from environment MIROLAN_COM4", source);
}
