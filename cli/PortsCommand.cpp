/*
 * Prints the state of the COM ports and the serial devices found, as aligned text or as one JSON
 * document. ListPorts gathers both lists before anything is printed and hands them to one of two
 * printers, which only read them, so both formats draw on the same data. A hint about access
 * rights goes to standard error, and the exit status tells whether the output could be written,
 * not whether the ports can be opened.
 */
#include "cli/PortsCommand.h"

#include "cli/ExitStatus.h"
#include "cli/JsonText.h"
#include "link/PortDiscovery.h"
#include "link/PortSurvey.h"
#include "transfer/OpenErrorWords.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
void PrintJson(const std::vector<ComPortState>& rows, const std::vector<SerialDevice>& devices)
{
    // The inner braces make each row an object of key and value pairs, and push_back adds that
    // object to the array.
    JsonDocument ports = JsonDocument::array();
    for (const ComPortState& row : rows)
        ports.push_back({{"port", "COM" + std::to_string(row.number)},
                         {"device", row.device},
                         {"source", row.source},
                         {"state", PortStateWord(row.error)}});
    JsonDocument found = JsonDocument::array();
    for (const SerialDevice& d : devices)
    {
        // Spelled as in the "port" field of the first list, so that a reader can match the two. A
        // device that no COM number stands for gets an empty array, not a missing key.
        JsonDocument coms = JsonDocument::array();
        for (int number : d.comNumbers)
            coms.push_back("COM" + std::to_string(number));
        found.push_back({{"name", d.name},
                         {"path", d.path},
                         {"by_id", d.byId},
                         {"vendor_id", d.vendorId},
                         {"product_id", d.productId},
                         {"manufacturer", d.manufacturer},
                         {"product", d.product},
                         {"serial", d.serial},
                         {"ports", std::move(coms)}});
    }
    // What sysfs says is whatever the device says: JsonText keeps the document valid.
    const JsonDocument document = {{"ports", std::move(ports)}, {"devices", std::move(found)}};
    std::printf("%s\n", JsonText(document).c_str());
}

void PrintText(const std::vector<ComPortState>& rows, const std::vector<SerialDevice>& devices)
{
    for (const ComPortState& row : rows)
    {
        // An empty device is shown as "?" so that the column is never blank. The source is added
        // only when it is something other than "default".
        std::string where = row.device.empty() ? std::string("?") : row.device;
        if (!row.source.empty() && row.source != "default")
            where += " (" + row.source + ")";
        std::printf("COM%-3d %-40s %s\n", row.number, where.c_str(), PortStateWord(row.error));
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
        // The blank goes in only between two names that are both there: a product without a
        // manufacturer starts the text itself, and when both are empty nothing is added to the
        // line.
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
    const std::vector<ComPortState> rows = SurveyComPorts();
    const std::vector<SerialDevice> devices = DiscoverSerialDevices();
    if (json)
        PrintJson(rows, devices);
    else
        PrintText(rows, devices);
    // One refused port is enough for the hint, hence the break. It goes to standard error, so with
    // JSON asked for, standard output still holds just the document.
    for (const ComPortState& row : rows)
        if (row.error == ctb::OpenError::PermissionDenied)
        {
            std::fprintf(stderr, "Serial devices belong to the group 'dialout': sudo adduser $USER "
                                 "dialout, then log in again.\n");
            break;
        }
    // printf only fills a buffer, so a full disk may show up no earlier than the flush; ferror
    // also catches a write that failed before it.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? EXIT_OK : EXIT_TRANSFER_FAILED;
}
