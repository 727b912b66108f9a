#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>

// Text for and from the device is bytes; so are file names on the command line.
std::string Bytes(const wxString& text);

// Why path's name cannot be given to the device (CLongProtocol::DeviceName refused it for
// limit): said before the device is woken.
std::string UnsendableName(const wxString& path, std::size_t limit);
