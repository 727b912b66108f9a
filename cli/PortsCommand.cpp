#include "cli/PortsCommand.h"

#include "cli/ExitStatus.h"
#include "link/PortDiscovery.h"
#include "link/PortNames.h"
#include "link/ctb/DeviceNames.h"
#include "link/ctb/SerialPort.h"

#include <wx/string.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
struct PortRow
{
    int number;
    std::string device;
    std::string source;
    std::string state;
};

const char* PortState(ctb::OpenError error)
{
    switch (error)
    {
    case ctb::OpenError::None:
        return "present";
    case ctb::OpenError::Absent:
        return "absent";
    case ctb::OpenError::Busy:
        return "busy";
    case ctb::OpenError::PermissionDenied:
        return "not permitted";
    default:
        return ctb::OpenErrorText(error);
    }
}

std::vector<PortRow> ProbePorts()
{
    std::vector<PortRow> rows;
    for (int number = 1; number <= ctb::kPortCount; ++number)
    {
        const std::optional<PortPath> device = PortDevicePath(number);
        ctb::SerialPort port;
        // As the window's port list probes: opened with the kit's defaults, closed at once.
        port.Open(ctb::PortDeviceName(number));
        const ctb::OpenError error = port.LastOpenError();
        port.Close();
        rows.push_back({number, device ? device->path : std::string(),
                        device ? DescribePortPathSource(number, device->source) : std::string(),
                        PortState(error)});
    }
    return rows;
}

std::string ComNames(const std::vector<int>& numbers)
{
    std::string text;
    for (int number : numbers)
        text += (text.empty() ? "" : ", ") + std::string("COM") + std::to_string(number);
    return text;
}

// Text from sysfs is whatever the device says: valid UTF-8 goes out as it is, any other byte as
// the character of the same number, so that the document is always valid.
std::string Json(const std::string& text)
{
    const bool utf8 = text.empty() || !wxString::FromUTF8(text.data(), text.size()).empty();
    std::string out = "\"";
    for (unsigned char c : text)
    {
        if (c == '"' || c == '\\')
            out += std::string("\\") + static_cast<char>(c);
        else if (c < 0x20 || (c >= 0x80 && !utf8))
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        }
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

std::string JsonList(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : "") + Json(items[i]);
    return out + "]";
}

void PrintJson(const std::vector<PortRow>& rows, const std::vector<SerialDevice>& devices)
{
    std::printf("{\n  \"ports\": [\n");
    for (size_t i = 0; i < rows.size(); ++i)
        std::printf("    {\"port\": \"COM%d\", \"device\": %s, \"source\": %s, \"state\": %s}%s\n",
                    rows[i].number, Json(rows[i].device).c_str(), Json(rows[i].source).c_str(),
                    Json(rows[i].state).c_str(), i + 1 < rows.size() ? "," : "");
    std::printf("  ],\n  \"devices\": [\n");
    for (size_t i = 0; i < devices.size(); ++i)
    {
        const SerialDevice& d = devices[i];
        std::vector<std::string> coms;
        for (int number : d.comNumbers)
            coms.push_back("COM" + std::to_string(number));
        std::printf("    {\"name\": %s, \"path\": %s, \"by_id\": %s, \"vendor_id\": %s, "
                    "\"product_id\": %s, \"manufacturer\": %s, \"product\": %s, \"serial\": %s, "
                    "\"ports\": %s}%s\n",
                    Json(d.name).c_str(), Json(d.path).c_str(), JsonList(d.byId).c_str(),
                    Json(d.vendorId).c_str(), Json(d.productId).c_str(),
                    Json(d.manufacturer).c_str(), Json(d.product).c_str(), Json(d.serial).c_str(),
                    JsonList(coms).c_str(), i + 1 < devices.size() ? "," : "");
    }
    std::printf("  ]\n}\n");
}

void PrintText(const std::vector<PortRow>& rows, const std::vector<SerialDevice>& devices)
{
    for (const PortRow& row : rows)
    {
        std::string where = row.device.empty() ? std::string("?") : row.device;
        if (!row.source.empty() && row.source != "default")
            where += " (" + row.source + ")";
        std::printf("COM%-3d %-40s %s\n", row.number, where.c_str(), row.state.c_str());
    }
    std::printf("\n");
    if (devices.empty())
    {
        std::printf("No serial devices found.\n");
        return;
    }
    std::printf("Serial devices:\n");
    for (const SerialDevice& d : devices)
    {
        std::string line = d.path;
        if (!d.vendorId.empty())
            line += "  usb " + d.vendorId + ":" + d.productId;
        std::string product = d.manufacturer;
        if (!d.product.empty())
            product += (product.empty() ? "" : " ") + d.product;
        if (!product.empty())
            line += "  " + product;
        if (!d.serial.empty())
            line += "  serial " + d.serial;
        line += d.comNumbers.empty() ? "  (no COM number)" : "  = " + ComNames(d.comNumbers);
        std::printf("  %s\n", line.c_str());
        for (const std::string& link : d.byId)
            std::printf("      %s\n", link.c_str());
    }
}
} // namespace

int ListPorts(bool json)
{
    const std::vector<PortRow> rows = ProbePorts();
    const std::vector<SerialDevice> devices = DiscoverSerialDevices();
    if (json)
        PrintJson(rows, devices);
    else
        PrintText(rows, devices);
    for (const PortRow& row : rows)
        if (row.state == "not permitted")
        {
            std::fprintf(stderr, "Serial devices belong to the group 'dialout': sudo adduser $USER "
                                 "dialout, then log in again.\n");
            break;
        }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? EXIT_OK : EXIT_TRANSFER_FAILED;
}
