/*
 * Builds one row per port number, in order and on the calling thread, so a slow open delays the
 * rows after it.
 */
#include "link/PortSurvey.h"

#include "link/PortFactory.h"
#include "link/PortNames.h"
#include "link/ctb/DeviceNames.h"

std::vector<ComPortState> SurveyComPorts()
{
    std::vector<ComPortState> states;
    for (int number = 1; number <= ctb::kPortCount; ++number)
    {
        const std::optional<PortPath> device = PortDevicePath(number);
        // Probed even when no device path was found; the row then has empty device and source
        // texts beside its error.
        const ctb::OpenError error = ProbePort(PortTarget(ctb::PortDeviceName(number)));
        states.push_back({number, device ? device->path : std::string(),
                          device ? DescribePortPathSource(number, device->source) : std::string(),
                          error});
    }
    return states;
}

std::string ComNames(const std::vector<int>& numbers)
{
    std::string text;
    for (int number : numbers)
        text += (text.empty() ? "" : ", ") + std::string("COM") + std::to_string(number);
    return text;
}
