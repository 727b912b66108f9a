#pragma once

class DeviceContext;
#include <string>

// The data memory's two requests; each is answered at once and is complete.
// "OSK": one 13-byte entry per data file.
void ServeFileList(DeviceContext& context);
// "OKO" NAME: the records of the data file.
void ServeDataFile(DeviceContext& context, const std::string& name);
