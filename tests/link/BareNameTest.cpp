// Bare port names: which names stand for a serial device, and the device path each gives.
#include "link/PortDiscovery.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// A known prefix must be followed by digits and nothing else: "ttyUSB12" passes, while "ttyUSB",
// "ttyS0x" and "ttyUSB-1" do not. The number is limited in length too, as "ttyUSB1234567" shows,
// and "pts/3/.." must not climb out of its folder.
TEST(BareNames, SerialTerminalsAreKnownByTheKernelsNamesForThem)
{
    const struct
    {
        const char* name;
        bool terminal;
    } cases[] = {
        {"ttyUSB0", true},   {"ttyACM1", true},   {"ttyS0", true},     {"ttyAMA0", true},
        {"ttymxc3", true},   {"rfcomm0", true},   {"pts/3", true},     {"ttyUSB12", true},
        {"ptmx", false},     {"tty", false},      {"tty1", false},     {"console", false},
        {"null", false},     {"ttyUSB", false},   {"ttyS0x", false},   {"ttyprintk", false},
        {"pts/", false},     {"pts/a", false},    {"pts/3/..", false}, {"rfcomm", false},
        {"", false},         {"../ttyS0", false}, {"ttyUSB-1", false}, {"ttyUSB1234567", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.terminal, IsSerialTerminalName(c.name)) << c.name;
}

// The tree is declared before the variable that names it, because members are built in order and
// destroyed in reverse.
class BareNamesInDev : public ::testing::Test
{
protected:
    FakeSysfs tree;
    ScopedEnv dev{"MIROLAN_DEV_ROOT", tree.Dev().c_str()};
};

// Known names give a path whether or not the device is there; other names depend on what is found
// in the device folder.
TEST_F(BareNamesInDev, StandForTheirDevicesWhetherPluggedInOrNot)
{
    const fs::path dev = tree.Dev();
    // What a udev rule makes for an adapter, and links to what is no serial device.
    fs::create_symlink("ttyUSB0", dev / "mirolan-0");
    for (const char* node : {"ptmx", "null", "console", "tty"})
        WriteFile(dev / node, "");
    // The link target is relative, so it means the "null" of this tree. "mirolan-1" is refused for
    // what it leads to, while "mirolan-0" is accepted and keeps its own name in the path.
    fs::create_symlink("null", dev / "mirolan-1");
    const std::string byId = (dev / "serial/by-id").string() + "/";
    // Not in the tree, yet accepted for its form: it starts with "usb-" and has an interface part
    // such as "-if00", which "usb-no-interface" lacks.
    const std::string unplugged = "usb-FTDI_FT232R_USB_UART_B99-if00-port0";
    const struct
    {
        std::string name;
        std::string path;
    } cases[] = {
        {"ttyUSB0", tree.Dev() + "/ttyUSB0"},
        // Unplugged: opening it says so, as for any port.
        {"ttyUSB7", tree.Dev() + "/ttyUSB7"},
        {"ttyACM3", tree.Dev() + "/ttyACM3"},
        {"pts/3", tree.Dev() + "/pts/3"},
        {FakeSysfs::kFtdiLink, byId + FakeSysfs::kFtdiLink},
        {std::string("serial/by-id/") + FakeSysfs::kFtdiLink, byId + FakeSysfs::kFtdiLink},
        {unplugged, byId + unplugged},
        {"usb-Arduino_Uno_1234-if00", byId + "usb-Arduino_Uno_1234-if00"},
        {"mirolan-0", tree.Dev() + "/mirolan-0"},
        // Nodes of /dev that are no serial device.
        {"ptmx", ""},
        {"null", ""},
        {"console", ""},
        {"tty", ""},
        {"mirolan-1", ""},
        {"nosuchthing", ""},
        {"usb-no-interface", ""},
        {"serial/by-id/", ""},
        {"serial/by-id/../../ptmx", ""},
        {"..", ""},
        {"", ""},
    };
    // An empty path means that the name stands for no serial device.
    for (const auto& c : cases)
        EXPECT_EQ(c.path, DevicePathOfBareName(c.name)) << c.name;
}
