#include "cli/LinkSettings.h"

#include "Kody/NumberRule.h"
#include "config/ProgramConfig.h"
#include "config/UserConfigFile.h"
#include "link/ctb/DeviceNames.h"
#include "link/ctb/PortSettings.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
const char* DefaultOf(const char* key)
{
    for (const CProgramConfig::Key& entry : CProgramConfig::kKeys)
        if (std::strcmp(entry.path, key) == 0)
            return entry.defaultValue;
    return "";
}

class SavedSettings
{
public:
    SavedSettings() : m_file(OpenUserConfigFile()) {}

    // The saved text, or the window's default when nothing (or nothing but blanks) is saved.
    wxString Text(const char* key) const
    {
        wxString value;
        if (m_file->Read(key, &value) && !value.Strip(wxString::both).empty())
            return value;
        return DefaultOf(key);
    }

private:
    std::unique_ptr<wxFileConfig> m_file;
};

std::string Entry(const char* key)
{
    return std::string(key).substr(std::strlen("/Settings/"));
}

// A number within [min, max] by the window's number rule, else the default with a note.
std::int32_t Number(const SavedSettings& saved, const char* key, std::int32_t min, std::int32_t max,
                    std::vector<std::string>& notes)
{
    const wxString text = saved.Text(key);
    const std::int32_t value = NumberFromText(text);
    if (value >= min && value <= max)
        return value;
    notes.push_back("saved " + Entry(key) + " '" + text.ToStdString() + "' is not usable; using " +
                    std::string(DefaultOf(key)));
    return NumberFromText(DefaultOf(key));
}

std::int32_t Parity(const SavedSettings& saved, std::vector<std::string>& notes)
{
    const wxString text = saved.Text("/Settings/Parity");
    // The dialog's list entries, compared as the dialog does: letter case ignored.
    if (text.CmpNoCase("None") == 0)
        return ctb::ParityNone;
    if (text.CmpNoCase("Odd") == 0)
        return ctb::ParityOdd;
    if (text.CmpNoCase("Even") == 0)
        return ctb::ParityEven;
    notes.push_back("saved Parity '" + text.ToStdString() + "' is not usable; using None");
    return ctb::ParityNone;
}

wxString Port(const SavedSettings& saved, std::vector<std::string>& notes)
{
    const wxString text = saved.Text("/Settings/Port");
    if (const int number = ctb::PortNumberOf(text.ToStdString()))
        return ctb::PortDeviceName(number);
    notes.push_back("saved Port '" + text.ToStdString() + "' is not a port name; using COM1");
    return ctb::COM1;
}

// The window's check boxes: on exactly for "1".
std::int32_t Flag(const SavedSettings& saved, const char* key)
{
    return saved.Text(key) == "1" ? 1 : 0;
}

// The window writes a negative time-out as 0.
std::int32_t Timeout(const SavedSettings& saved, const char* key)
{
    const std::int32_t value = NumberFromText(saved.Text(key));
    return value < 0 ? 0 : value;
}
} // namespace

InterfaceParams SavedInterfaceParams(std::vector<std::string>& notes)
{
    const SavedSettings saved;
    InterfaceParams params;
    params.port = Port(saved, notes);
    params.baud = Number(saved, "/Settings/Baudrate", 1, INT32_MAX, notes);
    params.dataBits = Number(saved, "/Settings/Databits", 5, 8, notes);
    params.parity = Parity(saved, notes);
    params.stopBits = Number(saved, "/Settings/Stopbit", 1, 2, notes);
    params.rtsCts = Flag(saved, "/Settings/RTS_CTS");
    params.xonXoff = Flag(saved, "/Settings/Xon_Xoff");
    params.orderTimeout = Timeout(saved, "/Settings/OrderTimeout");
    params.writeTimeout = Timeout(saved, "/Settings/WriteTimeout");
    params.readTimeout = Timeout(saved, "/Settings/ReadTimeout");
    return params;
}

InterfaceParams EffectiveInterfaceParams(const LineOverrides& overrides,
                                         std::vector<std::string>& notes)
{
    InterfaceParams params = SavedInterfaceParams(notes);
    if (overrides.port)
        params.port = wxString(overrides.port->c_str(), wxConvFile);
    if (overrides.baud)
        params.baud = static_cast<std::int32_t>(*overrides.baud);
    if (overrides.dataBits)
        params.dataBits = *overrides.dataBits;
    if (overrides.parity)
        params.parity = *overrides.parity;
    if (overrides.stopBits)
        params.stopBits = *overrides.stopBits;
    if (overrides.rtscts)
        params.rtsCts = *overrides.rtscts ? 1 : 0;
    if (overrides.xonxoff)
        params.xonXoff = *overrides.xonxoff ? 1 : 0;
    if (overrides.orderTimeout)
        params.orderTimeout = static_cast<std::int32_t>(*overrides.orderTimeout);
    if (overrides.writeTimeout)
        params.writeTimeout = static_cast<std::int32_t>(*overrides.writeTimeout);
    if (overrides.readTimeout)
        params.readTimeout = static_cast<std::int32_t>(*overrides.readTimeout);
    return params;
}

std::string DescribeLine(const InterfaceParams& params)
{
    static const char* const kParity[] = {"no parity", "odd parity", "even parity", "mark parity",
                                          "space parity"};
    const char* parity =
        params.parity >= 0 && params.parity <= 4 ? kParity[params.parity] : "unknown parity";
    return std::to_string(params.baud) + " baud, " + std::to_string(params.dataBits) +
           " data bits, " + parity + ", " + (params.stopBits == 2 ? "2 stop bits" : "1 stop bit") +
           ", RTS/CTS " + (params.rtsCts == 1 ? "on" : "off") + ", Xon/Xoff " +
           (params.xonXoff == 1 ? "on" : "off");
}

std::string DescribeTimeouts(const InterfaceParams& params)
{
    return "order " + std::to_string(params.orderTimeout) + " ms, write " +
           std::to_string(params.writeTimeout) + " ms, read " +
           std::to_string(params.readTimeout) + " ms";
}

std::string PortLabel(const wxString& port)
{
    const std::string text(port.mb_str(wxConvFile));
    if (const int number = ctb::PortNumberOf(text))
        return "COM" + std::to_string(number);
    return text;
}
