#include "link/PortSurvey.h"

#include "link/PortNames.h"
#include "link/ctb/DeviceNames.h"
#include "link/ctb/SerialPort.h"

std::vector<ComPortState> SurveyComPorts()
{
    std::vector<ComPortState> states;
    for (int number = 1; number <= ctb::kPortCount; ++number)
    {
        const std::optional<PortPath> device = PortDevicePath(number);
        ctb::SerialPort port;
        ctb::SerialPort_DCS settings;
        settings.lowLatency = false; // a look leaves the driver alone
        port.Open(ctb::PortDeviceName(number), &settings);
        const ctb::OpenError error = port.LastOpenError();
        port.Close();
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
