#pragma once

#include <wx/string.h>

#include <string>

// File names on Linux are bytes, not text. Makes wxConvFile turn any name into a wxString and
// back into exactly the same bytes (a byte that is no UTF-8 travels as a private-use character),
// so that an image or a target whose name the locale cannot read is still the file the user
// meant. Called once at start, before any file name is converted, and after the toolkit has set
// its own choice.
void UseByteExactFileNames();

// The bytes of a path on disk; empty when it has none.
std::string PathBytes(const wxString& path);

// The path of bytes (from the command line, a temporary's name) as text; false when the locale
// cannot read it.
bool ToPath(const std::string& bytes, wxString& path);

// A folder, or a link to one.
bool IsFolder(const std::string& path);
