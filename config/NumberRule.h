#pragma once

#include <wx/string.h>

#include <cstdint>

// Text becomes a number the way strtol reads it in base 10 with a 32-bit long: leading white
// space skipped, an optional sign, the leading digits; anything after them is ignored, no digits
// give 0, and values out of range become 2147483647 or -2147483648. Never an error.
// Locale-independent: only the C white space and the ASCII digits count.
std::int32_t NumberFromText(const wxString& text);
