/*
 * Turns the outcomes of a run into what the user or a script reads: a status for the whole run, a
 * text table, and the JSON documents of a run and of a listing. The functions keep no state and
 * print nothing; they return a number, lines or text for the caller to use. Both JSON builders
 * start a port from PortFields, so the fields they share are spelled and left out alike, and both
 * end in JsonText.
 */
#include "cli/RunReport.h"

#include "cli/ExitStatus.h"
#include "cli/JsonText.h"
#include "protocol/DeviceText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
using json = JsonDocument;

// The switch has no default, so a compiler that checks enum switches can point out a result added
// later. The return after it serves Failed and also ends the function for a value outside the
// enum.
const char* FileResultWord(FileOutcome::Result result)
{
    switch (result)
    {
    case FileOutcome::Result::Fetched:
        return "ok";
    case FileOutcome::Result::Kept:
        return "kept";
    case FileOutcome::Result::Refused:
        return "refused";
    case FileOutcome::Result::Failed:
        break;
    }
    return "failed";
}

// The fields that a run and a listing have in common. An unknown device is written as null so that
// the key is always there, while "error" appears only when the status is not EXIT_OK.
json PortFields(const PortOutcome& port)
{
    json row;
    row["port"] = port.port;
    row["label"] = port.label;
    row["device"] = port.device.empty() ? json(nullptr) : json(port.device);
    row["result"] = ResultWord(port.status);
    if (port.status != EXIT_OK)
        row["error"] = port.error;
    return row;
}

// Fills up with blanks on the right and never cuts: a text already as long as width comes back
// unchanged.
std::string Pad(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.resize(width, ' ');
    return text;
}

std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}
} // namespace

const char* ResultWord(int status)
{
    switch (status)
    {
    case EXIT_OK:
        return "ok";
    case EXIT_PORT_UNAVAILABLE:
        return "unavailable";
    default:
        return "failed";
    }
}

// An unopened port outranks a failed transfer wherever it stands, so it returns at once, while a
// failure is only noted and the search goes on. Ports that end in ok, failed, unavailable give
// EXIT_PORT_UNAVAILABLE; ok, failed, ok give EXIT_TRANSFER_FAILED. An empty list gives EXIT_OK.
int CombinedStatus(const std::vector<PortOutcome>& ports)
{
    int status = EXIT_OK;
    for (const PortOutcome& port : ports)
    {
        if (port.status == EXIT_PORT_UNAVAILABLE)
            return EXIT_PORT_UNAVAILABLE;
        if (port.status != EXIT_OK)
            status = EXIT_TRANSFER_FAILED;
    }
    return status;
}

std::vector<std::string> RunTable(const std::vector<PortOutcome>& ports)
{
    // Starts at the length of the heading "PORT". The labels are measured as escaped, since that
    // is how they are printed and escaping may change their length.
    std::size_t labelWidth = 4;
    for (const PortOutcome& port : ports)
        labelWidth = std::max(labelWidth, EscapePath(port.label).size());
    std::vector<std::string> lines;
    // 11 is the length of "unavailable", the longest result word. The five blanks before BYTES
    // make that heading ten wide, like the %10llu of the rows below.
    lines.push_back(Pad("PORT", labelWidth) + "  " + Pad("RESULT", 11) + "     BYTES  TIME");
    for (const PortOutcome& port : ports)
    {
        char bytes[32];
        std::snprintf(bytes, sizeof bytes, "%10llu", static_cast<unsigned long long>(port.bytes));
        std::string line = Pad(EscapePath(port.label), labelWidth) + "  " +
                           Pad(ResultWord(port.status), 11) + bytes + "  " +
                           Pad(Seconds(port.seconds), 7);
        if (port.status != EXIT_OK)
            line += "  " + port.error;
        // Without an error the padded time ends the line: "1.2 s" filled up to 7 would leave two
        // blanks there.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string RunJson(const std::string& command, const std::string& memory,
                    const std::vector<PortOutcome>& ports, int exitStatus)
{
    json document;
    document["command"] = command;
    if (!memory.empty())
        document["memory"] = memory;
    document["exit_status"] = exitStatus;
    json rows = json::array();
    for (const PortOutcome& port : ports)
    {
        json row = PortFields(port);
        row["bytes"] = port.bytes;
        // Rounded to whole milliseconds: 1.23456 becomes 1235 / 1000, that is 1.235.
        row["seconds"] = std::round(port.seconds * 1000) / 1000;
        if (command != "fetch")
            row["file"] = port.file;
        // The optional tells "not checked" from "checked and different": the key is missing in the
        // first case and false in the second.
        if (port.verified)
            row["verified"] = *port.verified;
        if (command == "fetch")
        {
            json files = json::array();
            for (const FileOutcome& file : port.files)
            {
                json entry;
                entry["name"] = Latin1ToUtf8(file.name);
                // A refused name was never made a file, so its path is null, and it carries an
                // error just as a failed one does.
                const bool refused = file.result == FileOutcome::Result::Refused;
                entry["path"] = refused ? json(nullptr) : json(file.path);
                entry["result"] = FileResultWord(file.result);
                entry["bytes"] = file.bytes;
                if (file.result == FileOutcome::Result::Failed || refused)
                    entry["error"] = file.error;
                files.push_back(std::move(entry));
            }
            row["files"] = std::move(files);
        }
        rows.push_back(std::move(row));
    }
    document["ports"] = std::move(rows);
    return JsonText(document);
}

std::string ListJson(const PortOutcome& port, std::uint64_t receivedBytes,
                     const std::vector<std::string>& names)
{
    json document = PortFields(port);
    document["received_bytes"] = receivedBytes;
    // Lets a reader tell a device that answered but listed nothing from one that stayed silent:
    // "files" is empty for both.
    document["device_answered"] = receivedBytes > 0;
    json files = json::array();
    for (const std::string& name : names)
        files.push_back(Latin1ToUtf8(name));
    document["files"] = std::move(files);
    // The refused names come from port.files, not from names; entries there with another result
    // are passed over.
    json refused = json::array();
    for (const FileOutcome& file : port.files)
        if (file.result == FileOutcome::Result::Refused)
        {
            json entry;
            entry["name"] = Latin1ToUtf8(file.name);
            entry["reason"] = file.error;
            refused.push_back(std::move(entry));
        }
    document["refused"] = std::move(refused);
    return JsonText(document);
}
