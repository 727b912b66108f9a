#include "link/PortDiscovery.h"

#include "link/PortNames.h"
#include "link/ctb/DeviceNames.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace fs = std::filesystem;

namespace
{
const char* const kKinds[] = {"ttyUSB", "ttyACM", "ttyS"};

std::string RootFrom(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    return value && *value ? std::string(value) : std::string(fallback);
}

std::string DevRoot()
{
    return RootFrom("MIROLAN_DEV_ROOT", "/dev");
}

// The kind's index and the number of a name such as "ttyUSB3"; false for other names.
bool KindAndNumber(const std::string& name, int& kind, long& number)
{
    for (int i = 0; i < static_cast<int>(std::size(kKinds)); ++i)
    {
        const std::string prefix = kKinds[i];
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(),
                         [](unsigned char c) { return std::isdigit(c); }) ||
            digits.size() > 6)
            return false;
        kind = i;
        number = std::stol(digits);
        return true;
    }
    return false;
}

// A sysfs attribute's first line, without its line end; empty when it cannot be read.
std::string Attribute(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// The USB device above a tty's device in sysfs: the nearest folder with idVendor.
void ReadUsbIdentity(const fs::path& deviceLink, const fs::path& sysRoot, SerialDevice& device)
{
    std::error_code error;
    fs::path at = fs::canonical(deviceLink, error);
    if (error)
        return;
    const fs::path top = fs::weakly_canonical(sysRoot, error);
    for (int depth = 0; depth < 16 && !at.empty() && at != top && at != at.root_path(); ++depth)
    {
        if (fs::exists(at / "idVendor", error))
        {
            device.vendorId = Attribute(at / "idVendor");
            device.productId = Attribute(at / "idProduct");
            device.manufacturer = Attribute(at / "manufacturer");
            device.product = Attribute(at / "product");
            device.serial = Attribute(at / "serial");
            return;
        }
        at = at.parent_path();
    }
}

// An on-board port is listed only when a UART answers there: the kernel keeps ttyS0 to ttyS31
// whether or not the hardware exists, with a type of 0 for none.
bool RealUart(const fs::path& ttyFolder)
{
    const std::string type = Attribute(ttyFolder / "type");
    return !type.empty() && type != "0";
}

// A device path as seen from the tree in use: "/dev/..." lies under MIROLAN_DEV_ROOT in tests.
fs::path InDevRoot(const std::string& path, const std::string& devRoot)
{
    if (devRoot != "/dev" && path.compare(0, 5, "/dev/") == 0)
        return fs::path(devRoot) / path.substr(5);
    return fs::path(path);
}

fs::path Resolved(const fs::path& path)
{
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : resolved;
}
} // namespace

std::string SysfsRoot()
{
    return RootFrom("MIROLAN_SYSFS_ROOT", "/sys");
}

std::vector<SerialDevice> DiscoverSerialDevices()
{
    const std::string sysRoot = SysfsRoot();
    const std::string devRoot = DevRoot();
    std::vector<std::tuple<int, long, SerialDevice>> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(sysRoot + "/class/tty", error))
    {
        const std::string name = entry.path().filename().string();
        int kind = 0;
        long number = 0;
        if (!KindAndNumber(name, kind, number))
            continue;
        const fs::path deviceLink = entry.path() / "device";
        std::error_code missing;
        if (!fs::exists(deviceLink, missing))
            continue; // no hardware behind it
        if (std::string(kKinds[kind]) == "ttyS" && !RealUart(entry.path()))
            continue;
        SerialDevice device;
        device.name = name;
        device.path = (fs::path(devRoot) / name).string();
        ReadUsbIdentity(deviceLink, sysRoot, device);
        found.emplace_back(kind, number, std::move(device));
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    std::vector<SerialDevice> devices;
    for (auto& item : found)
        devices.push_back(std::move(std::get<2>(item)));

    // The stable names, sorted so that the output does not depend on the folder's order.
    std::vector<fs::path> links;
    for (const fs::directory_entry& entry : fs::directory_iterator(devRoot + "/serial/by-id", error))
        links.push_back(entry.path());
    std::sort(links.begin(), links.end());
    for (const fs::path& link : links)
    {
        std::error_code unreadable;
        const fs::path to = fs::read_symlink(link, unreadable);
        if (unreadable)
            continue;
        const std::string target = to.filename().string();
        for (SerialDevice& device : devices)
            if (device.name == target)
                device.byId.push_back(link.string());
    }

    for (int number = 1; number <= ctb::kPortCount; ++number)
    {
        const std::optional<PortPath> port = PortDevicePath(number);
        if (!port)
            continue;
        const fs::path resolved = Resolved(InDevRoot(port->path, devRoot));
        for (SerialDevice& device : devices)
            if (resolved == Resolved(device.path))
                device.comNumbers.push_back(number);
    }
    return devices;
}

const SerialDevice* FindSerialDevice(const std::vector<SerialDevice>& devices,
                                     const std::string& path)
{
    const fs::path resolved = Resolved(InDevRoot(path, DevRoot()));
    for (const SerialDevice& device : devices)
        if (resolved == Resolved(device.path))
            return &device;
    return nullptr;
}

std::string DescribeSerialDevice(const SerialDevice& device)
{
    std::string text = device.path;
    std::string product = device.manufacturer;
    if (!device.product.empty())
        product += (product.empty() ? "" : " ") + device.product;
    if (!product.empty())
        text += ", " + product;
    if (!device.serial.empty())
        text += ", serial " + device.serial;
    return text;
}

bool IsSerialTerminalName(const std::string& name)
{
    const auto digits = [](const std::string& text) {
        return !text.empty() && text.size() <= 6 &&
               std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    };
    if (name.compare(0, 4, "pts/") == 0)
        return digits(name.substr(4));
    if (name.compare(0, 6, "rfcomm") == 0)
        return digits(name.substr(6));
    // "tty", a driver's letters, the port's number: not tty alone nor the consoles tty0, tty1, ...
    if (name.compare(0, 3, "tty") != 0)
        return false;
    std::size_t at = 3;
    while (at < name.size() && std::isalpha(static_cast<unsigned char>(name[at])))
        ++at;
    return at > 3 && digits(name.substr(at));
}

namespace
{
// The name udev gives a /dev/serial/by-id link: bus, device and serial number, interface, port.
// "usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0".
bool IsByIdName(const std::string& name)
{
    const std::size_t dash = name.find('-');
    const std::size_t interface = name.rfind("-if");
    if (dash == std::string::npos || dash == 0 || interface == std::string::npos || interface <= dash)
        return false;
    std::size_t at = interface + 3;
    const auto number = [&name, &at] {
        const std::size_t from = at;
        while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])))
            ++at;
        return at > from;
    };
    if (!number())
        return false;
    if (at == name.size())
        return true;
    if (name.compare(at, 5, "-port") != 0)
        return false;
    at += 5;
    return number() && at == name.size();
}

// A link of /dev that leads to a serial terminal: a name that a udev rule gives an adapter.
bool LinkToSerialTerminal(const fs::path& link)
{
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(link, error)))
        return false;
    const fs::path target = fs::canonical(link, error);
    if (error)
        return false;
    const std::string name = target.filename().string();
    return IsSerialTerminalName(name) ||
           (target.parent_path().filename() == "pts" && IsSerialTerminalName("pts/" + name));
}
} // namespace

std::string DevicePathOfBareName(const std::string& given)
{
    const std::string devRoot = DevRoot();
    // Whether there or not: one that is not can only be a port that is missing now.
    if (IsSerialTerminalName(given))
        return (fs::path(devRoot) / given).string();
    std::string name = given;
    const std::string byIdFolder = "serial/by-id/";
    const bool byIdGiven = name.compare(0, byIdFolder.size(), byIdFolder) == 0;
    if (byIdGiven)
        name = name.substr(byIdFolder.size());
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return {};
    const fs::path byId = fs::path(devRoot) / byIdFolder / name;
    std::error_code error;
    if (IsByIdName(name) || fs::exists(fs::symlink_status(byId, error)))
        return byId.string();
    if (!byIdGiven && LinkToSerialTerminal(fs::path(devRoot) / name))
        return (fs::path(devRoot) / name).string();
    return {};
}
