#pragma once

#include "link/ctb/OpenError.h"

#include <string>

// What an upload or download result means, in a sentence; empty for success.
std::string UploadResultMeaning(int result);
std::string DownloadResultMeaning(int result);
// What an upload's "File error" means when the image changed during it.
std::string ImageChangedMeaning();

// Why a port could not be opened, with what to do about it where there is something:
// "COM1 (/dev/ttyS0): no such device".
std::string OpenFailureText(const std::string& port, const std::string& device,
                            ctb::OpenError error);
