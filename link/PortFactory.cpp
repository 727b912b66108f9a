#include "link/PortFactory.h"

#include "link/PortNames.h"
#include "link/ctb/SerialPort.h"
#include "link/net/NetworkPort.h"
#include "link/net/PortUrl.h"

std::string PortTarget(const std::string& name)
{
    if (net::IsNetworkPortName(name))
        return name;
    const std::optional<PortPath> device = ResolvePortName(name);
    return device && net::IsNetworkPortName(device->path) ? device->path : name;
}

std::unique_ptr<ctb::Port> MakePort(const std::string& target)
{
    if (net::IsNetworkPortName(target))
        return std::make_unique<net::NetworkPort>();
    return std::make_unique<ctb::SerialPort>();
}

ctb::OpenError ProbePort(const std::string& target)
{
    // No Telnet and no line settings: a look must not set a device server's line for another
    // program that holds it.
    if (net::IsNetworkPortName(target))
        return net::ProbeNetworkPort(target, kNetworkProbeMs);
    ctb::SerialPort port;
    ctb::SerialPort_DCS settings;
    settings.lowLatency = false; // a look leaves the driver alone
    port.Open(target.c_str(), &settings);
    const ctb::OpenError error = port.LastOpenError();
    port.Close();
    return error;
}
