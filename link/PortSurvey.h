#pragma once

#include "link/ctb/OpenError.h"

#include <string>
#include <vector>

// What each of COM1 to COM16 stands for now and whether it opens: the facts behind a port list,
// for whichever face shows them.
struct ComPortState
{
    int number;         // 1 to 16
    std::string device; // the device path or network port URL it stands for; empty when none
    std::string source; // where that came from, in people's words ("default", "setting ...")
    ctb::OpenError error; // None when it opened
};

// Each port is opened with the kit's defaults and closed at once, as the window's port list probes
// (a network port: connected to and closed).
std::vector<ComPortState> SurveyComPorts();

// "COM5, COM6".
std::string ComNames(const std::vector<int>& numbers);
