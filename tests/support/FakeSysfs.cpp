#include "tests/support/FakeSysfs.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
void Write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text << "\n";
}

void UsbDevice(const fs::path& device, const std::string& vendor, const std::string& product,
               const std::string& maker, const std::string& name, const std::string& serial)
{
    Write(device / "idVendor", vendor);
    Write(device / "idProduct", product);
    Write(device / "manufacturer", maker);
    Write(device / "product", name);
    // Without a serial number the file is absent, not empty.
    if (!serial.empty())
        Write(device / "serial", serial);
}

// As in sysfs: /sys/class/tty/NAME/device is a relative link into /sys/devices.
void Tty(const fs::path& sys, const std::string& name, const std::string& deviceFolder)
{
    const fs::path folder = sys / "class/tty" / name;
    fs::create_directories(folder);
    if (!deviceFolder.empty())
    {
        fs::create_directories(sys / deviceFolder);
        // The target is resolved from the link's own folder: three steps up from class/tty/ttyS0
        // lead to the sysfs root, then down into devices.
        fs::create_directory_symlink(fs::path("../../..") / deviceFolder, folder / "device");
    }
}
} // namespace

FakeSysfs::FakeSysfs()
{
    const fs::path sys = Sys();
    const fs::path dev = Dev();
    const std::string ftdi = "devices/pci0000:00/0000:00:14.0/usb1/1-2";
    UsbDevice(sys / ftdi, "0403", "6001", "FTDI", "FT232R USB UART", "A10K1234");
    Tty(sys, "ttyUSB0", ftdi + "/1-2:1.0/ttyUSB0");
    const std::string arduino = "devices/pci0000:00/0000:00:14.0/usb1/1-3";
    UsbDevice(sys / arduino, "2341", "0043", "Arduino (www.arduino.cc)", "Uno", "");
    Tty(sys, "ttyACM0", arduino + "/1-3:1.0/tty/ttyACM0");
    Tty(sys, "ttyS0", "devices/platform/serial8250/tty/ttyS0");
    Write(sys / "class/tty/ttyS0/type", "4");
    Tty(sys, "ttyS1", "devices/platform/serial8250/tty/ttyS1");
    Write(sys / "class/tty/ttyS1/type", "0");
    // The empty folder name leaves this port without a device link.
    Tty(sys, "ttyUSB9", "");
    Tty(sys, "tty0", "devices/virtual/tty/tty0");

    fs::create_directories(dev / "serial/by-id");
    // These are plain files; ttyUSB9 and tty0 get none.
    for (const char* name : {"ttyUSB0", "ttyACM0", "ttyS0", "ttyS1"})
        Write(dev / name, "");
    fs::create_symlink("../../ttyUSB0", dev / "serial/by-id" / kFtdiLink);
}
