// Port discovery over a fake sysfs and /dev.
#include "link/PortDiscovery.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace
{
class PortDiscoveryTest : public ::testing::Test
{
protected:
    FakeSysfs tree;
    ScopedEnv sys{"MIROLAN_SYSFS_ROOT", tree.Sys().c_str()};
    ScopedEnv dev{"MIROLAN_DEV_ROOT", tree.Dev().c_str()};
    ScopedEnv home{"XDG_CONFIG_HOME", "/nonexistent/mirolan-config"};
    // Only the table and what a test sets point the COM numbers anywhere.
    ScopedEnv noPorts{NoComVariables()};
};
} // namespace

TEST_F(PortDiscoveryTest, FindsAdaptersAndRealUartsWithWhatSysfsKnows)
{
    const std::string byId = tree.Dev() + "/serial/by-id/" + FakeSysfs::kFtdiLink;
    // COM2 pointed at the adapter by its stable name, COM5 at it by the table.
    ScopedEnv com2("MIROLAN_COM2", byId.c_str());
    // The variables are read through this call, so com2 has to be set before it.
    const std::vector<SerialDevice> devices = DiscoverSerialDevices();
    // Has to stop the test on failure, as the entries are reached by index below.
    ASSERT_EQ(3u, devices.size());

    const SerialDevice& ftdi = devices[0];
    EXPECT_EQ("ttyUSB0", ftdi.name);
    EXPECT_EQ(tree.Dev() + "/ttyUSB0", ftdi.path);
    EXPECT_EQ("0403", ftdi.vendorId);
    EXPECT_EQ("6001", ftdi.productId);
    EXPECT_EQ("FTDI", ftdi.manufacturer);
    EXPECT_EQ("FT232R USB UART", ftdi.product);
    EXPECT_EQ("A10K1234", ftdi.serial);
    EXPECT_EQ(std::vector<std::string>{byId}, ftdi.byId);
    // One device can have several COM numbers: 2 comes from the variable, which names the link and
    // not the node, and 5 from the table.
    EXPECT_EQ((std::vector<int>{2, 5}), ftdi.comNumbers);
    EXPECT_EQ(tree.Dev() + "/ttyUSB0, FTDI FT232R USB UART, serial A10K1234",
              DescribeSerialDevice(ftdi));

    const SerialDevice& arduino = devices[1];
    EXPECT_EQ("ttyACM0", arduino.name);
    EXPECT_EQ("2341", arduino.vendorId);
    // What sysfs does not tell is left empty and is no reason to leave the device out.
    EXPECT_EQ("", arduino.serial);
    EXPECT_TRUE(arduino.byId.empty());
    EXPECT_EQ(std::vector<int>{9}, arduino.comNumbers);

    // ttyS1 has no UART behind it, ttyUSB9 no device: neither is listed.
    const SerialDevice& uart = devices[2];
    EXPECT_EQ("ttyS0", uart.name);
    EXPECT_EQ("", uart.vendorId);
    EXPECT_EQ(std::vector<int>{1}, uart.comNumbers);
    // With no maker, product or serial number known, the description is the path alone.
    EXPECT_EQ(tree.Dev() + "/ttyS0", DescribeSerialDevice(uart));

    // The result points into devices itself, so it is valid only as long as that vector is
    // unchanged.
    EXPECT_EQ(&devices[0], FindSerialDevice(devices, byId));
    // Found although the listed path lies under the fake root, so more than the plain path is
    // compared.
    EXPECT_EQ(&devices[2], FindSerialDevice(devices, "/dev/ttyS0"));
    EXPECT_EQ(nullptr, FindSerialDevice(devices, "/dev/ttyS1"));
}

TEST_F(PortDiscoveryTest, BareNamesStandForDevicesAndStableLinks)
{
    // An empty path means that the name stands for no device; the folder of the stable links is
    // not one itself.
    const struct
    {
        const char* name;
        std::string path;
    } cases[] = {
        {"ttyUSB0", tree.Dev() + "/ttyUSB0"},
        {FakeSysfs::kFtdiLink, tree.Dev() + "/serial/by-id/" + FakeSysfs::kFtdiLink},
        {"ttyUSB7", tree.Dev() + "/ttyUSB7"}, // unplugged: said when it is opened
        {"..", ""},
        {"serial/by-id", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.path, DevicePathOfBareName(c.name)) << c.name;
}

TEST_F(PortDiscoveryTest, AMachineWithoutSerialDevicesListsNone)
{
    // Replaces the fixture's root for this test; a folder that is missing must give an empty list,
    // not an error.
    ScopedEnv empty("MIROLAN_SYSFS_ROOT", "/nonexistent/mirolan-sys");
    EXPECT_TRUE(DiscoverSerialDevices().empty());
}
