#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>

// Text for and from the device is bytes; so are file names on the command line.
std::string Bytes(const wxString& text);

// A path from the command line as the protocol takes it; false when the user's locale cannot
// read it.
bool ToPath(const std::string& bytes, wxString& path);

// Why path's name cannot be given to the device (CLongProtocol::DeviceName refused it for
// limit): said before the device is woken.
std::string UnsendableName(const wxString& path, std::size_t limit);

// A folder, or a link to one.
bool IsFolder(const std::string& path);
