/*
 * Maps port names to device paths and words the result for messages. PortDevicePath takes the
 * first non-blank value from the environment, then the user setting, then the built-in table, and
 * records which one won. ResolvePortName puts names in front of that lookup, and the describing
 * functions turn the recorded source into text.
 */
#include "link/PortNames.h"

#include "config/UserConfigFile.h"
#include "link/ctb/DeviceNames.h"
#include "link/net/PortUrl.h"

#include <cstdlib>

namespace
{
std::string Trimmed(const std::string& text)
{
    const char* const blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    // Both ends are inclusive, hence the + 1: " ttyS0 " has first 1 and last 6 - 1 = 5, giving 5
    // characters.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Expects a value that is not empty, which the callers check after trimming; an empty one would
// become plain "/dev/".
std::string AsDevicePath(const std::string& value)
{
    // A network port's URL is no name under /dev.
    return value[0] == '/' || net::IsNetworkPortName(value) ? value : "/dev/" + value;
}

std::string SettingKey(int port)
{
    return "/Ports/COM" + std::to_string(port);
}

std::string EnvironmentName(int port)
{
    return "MIROLAN_COM" + std::to_string(port);
}
} // namespace

std::string DefaultPortDevicePath(int port)
{
    if (port < 1 || port > ctb::kPortCount)
        return {};
    static const char* const kFamilies[] = {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM", "/dev/ttyUSB"};
    static const int kFirst[] = {0, 0, 0, 4};
    // Four ports to a group: port 14 gives group 3 and offset 1, so /dev/ttyUSB5.
    const int group = (port - 1) / 4;
    return kFamilies[group] + std::to_string(kFirst[group] + (port - 1) % 4);
}

std::optional<PortPath> PortDevicePath(int port)
{
    if (port < 1 || port > ctb::kPortCount)
        return std::nullopt;
    if (const char* env = std::getenv(EnvironmentName(port).c_str()))
    {
        const std::string value = Trimmed(env);
        // A variable that is set but blank falls through to the user setting instead of hiding it.
        if (!value.empty())
            return PortPath{AsDevicePath(value), PortPathSource::Environment};
    }
    const std::string setting =
        Trimmed(std::string(ReadUserSetting(SettingKey(port)).mb_str(wxConvFile)));
    if (!setting.empty())
        return PortPath{AsDevicePath(setting), PortPathSource::UserSetting};
    return PortPath{DefaultPortDevicePath(port), PortPathSource::Table};
}

std::optional<PortPath> ResolvePortName(const std::string& name)
{
    if ((!name.empty() && name[0] == '/') || net::IsNetworkPortName(name))
        return PortPath{name, PortPathSource::AsGiven};
    // Text that is no port name must yield a number outside the range, which PortDevicePath
    // answers with nothing.
    return PortDevicePath(ctb::PortNumberOf(name));
}

std::string DescribePortDevice(const std::string& name, std::string& source)
{
    const std::optional<PortPath> device = ResolvePortName(name);
    if (!device || device->source == PortPathSource::AsGiven)
        return name;
    // The name was resolved through its number, so port lies within 1 to kPortCount here.
    const int port = ctb::PortNumberOf(name);
    switch (device->source)
    {
    case PortPathSource::Environment:
        source = "device from environment " + EnvironmentName(port);
        break;
    case PortPathSource::UserSetting:
        source = "device from " + SettingsFileKeyText(SettingKey(port));
        break;
    // Only Table gets here, as AsGiven returned above.
    default:
        source = "device by default";
        break;
    }
    return "COM" + std::to_string(port) + " = " + device->path;
}

std::string DescribePortPathSource(int port, PortPathSource source)
{
    switch (source)
    {
    case PortPathSource::Table:
        return "default";
    case PortPathSource::UserSetting:
        return "setting " + SettingKey(port);
    case PortPathSource::Environment:
        return EnvironmentName(port);
    case PortPathSource::AsGiven:
        break;
    }
    return "path";
}

std::string PortLabel(const wxString& port)
{
    const std::string text(port.mb_str(wxConvFile));
    if (const int number = ctb::PortNumberOf(text))
        return "COM" + std::to_string(number);
    return text;
}
