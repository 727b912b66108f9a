#pragma once

#include "link/ctb/OpenError.h"

#include <string>

// What an upload or download result means, in a sentence; empty for success.
std::string UploadResultMeaning(int result);
std::string DownloadResultMeaning(int result);
// What an upload's "File error" means when the image changed during it.
std::string ImageChangedMeaning();

// Why a port could not be opened, with what to do about it where there is something:
// "COM1 (/dev/ttyS0): no such device". detail: more from the port, in brackets after it
// ("line settings refused (the server set 9600 baud, not 115200)"); empty: nothing.
std::string OpenFailureText(const std::string& port, const std::string& device,
                            ctb::OpenError error, const std::string& detail = {});

// The same for a port as named to the interface ("com3", a device path, a URL): its label, and
// the device or URL it stands for with where that came from when not by default,
// "COM3 (socket://10.0.0.7:4001, from MIROLAN_COM3): ...".
std::string PortOpenFailure(const std::string& port, ctb::OpenError error,
                            const std::string& detail);
