#pragma once

#include <string>

// Names from the device and paths on disk as they may go to a terminal or a log: a byte that
// would move the cursor, ring or begin an escape sequence is shown as "\n", "\r", "\t" or "\xNN",
// and a backslash as "\\", so that what is printed says exactly which bytes the name holds.

// A name from the device: one byte a character (Latin-1). Every byte outside printable ASCII is
// escaped.
std::string EscapeDeviceText(const std::string& bytes);

// A local path: its UTF-8 stays readable; control characters (C0, DEL, C1) and bytes that are
// not part of valid UTF-8 are escaped.
std::string EscapePath(const std::string& bytes);

// Latin-1 bytes as UTF-8 text (for JSON).
std::string Latin1ToUtf8(const std::string& bytes);
