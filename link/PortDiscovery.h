#pragma once

#include <string>
#include <vector>

// The serial devices this machine has, found in sysfs: USB adapters (ttyUSB*, ttyACM*), on-board
// UARTs that exist (ttyS* of a known UART type), and the stable /dev/serial/by-id links to them.
// MIROLAN_SYSFS_ROOT and MIROLAN_DEV_ROOT (default /sys and /dev) point discovery at a fake tree
// for tests.
struct SerialDevice
{
    std::string name;         // the kernel's name: "ttyUSB0"
    std::string path;         // "/dev/ttyUSB0"
    std::vector<std::string> byId; // the /dev/serial/by-id links to it
    // Of the USB device behind it, where there is one; empty otherwise.
    std::string vendorId;     // "0403"
    std::string productId;    // "6001"
    std::string manufacturer;
    std::string product;
    std::string serial;
    // The COM numbers (1 to 16) that stand for it now, overrides included.
    std::vector<int> comNumbers;
};

// The sysfs tree in use: MIROLAN_SYSFS_ROOT when set, else /sys.
std::string SysfsRoot();

// Sorted by kind (ttyUSB, ttyACM, ttyS), then number.
std::vector<SerialDevice> DiscoverSerialDevices();

// The device a port or path stands for, among devices; null when none of them.
const SerialDevice* FindSerialDevice(const std::vector<SerialDevice>& devices,
                                     const std::string& path);

// A line for people: "/dev/ttyUSB0, FT232R USB UART, serial A10K1234" (what is known of it).
std::string DescribeSerialDevice(const SerialDevice& device);

// Whether a name under /dev is the kernel's name of a serial terminal: "ttyUSB0", "ttyACM1",
// "ttyS0", "ttyAMA0", "rfcomm0", "pts/3"; not "tty", "ptmx", "console", the consoles "tty1", ...
bool IsSerialTerminalName(const std::string& name);

// The device path a bare name stands for: a serial terminal's name is its node under /dev
// whether it is there or not (a port that is missing is said when it is opened); the name of
// a /dev/serial/by-id link (also with "serial/by-id/" before it) is that link when it exists
// or has the form udev gives it; the name of a link in /dev to a serial terminal (a udev rule's
// name for an adapter) is that link. Empty when it names none of them.
std::string DevicePathOfBareName(const std::string& name);
