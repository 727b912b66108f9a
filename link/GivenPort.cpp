#include "link/GivenPort.h"

#include "link/PortDiscovery.h"
#include "link/ctb/DeviceNames.h"
#include "link/net/PortUrl.h"

#include <filesystem>

std::string GivenPort(const std::string& text, std::string& refusal)
{
    // A well-formed URL holds no ';'.
    if (net::IsNetworkPortName(text))
    {
        const std::optional<net::PortUrl> url = net::ParsePortUrl(text, refusal);
        return url ? net::PortUrlText(*url) : std::string();
    }
    // The port travels in the interface parameter string, where ';' separates the fields.
    if (text.find(';') != std::string::npos)
    {
        refusal = "a device path with ';' in it cannot be used";
        return {};
    }
    if (const int number = ctb::PortNumberOf(text))
        return ctb::PortDeviceName(number);
    if (!text.empty() && text[0] == '/')
        return text;
    if (text.rfind("./", 0) == 0 || text.rfind("../", 0) == 0)
        return std::filesystem::absolute(text).lexically_normal().string();
    // One that is missing is found out when its port is opened, as with any port: the other
    // ports still run.
    const std::string path = DevicePathOfBareName(text);
    if (path.empty())
        refusal = "'" + text + "' is neither a port name (COM1 to COM16), a device path, nor the "
                  "name of a serial device (ttyUSB0, pts/3, a /dev/serial/by-id link)";
    return path;
}

namespace
{
// The URL in the form a user wrote, its scheme in lower case; empty for any other text.
std::string UrlText(const std::string& text)
{
    std::string refusal;
    const std::optional<net::PortUrl> url =
        net::IsNetworkPortName(text) ? net::ParsePortUrl(text, refusal) : std::nullopt;
    return url ? net::PortUrlText(*url) : std::string();
}
} // namespace

bool SamePort(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    const std::string urlA = UrlText(a);
    if (!urlA.empty())
        return urlA == UrlText(b);
    std::error_code error;
    return !a.empty() && !b.empty() && a[0] == '/' && b[0] == '/' &&
           std::filesystem::equivalent(a, b, error);
}
