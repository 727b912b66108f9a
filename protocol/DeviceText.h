#pragma once

#include <string>

// Text from the device as it may be shown in a status bar, on a terminal or in a log. The device's
// text is one byte a character (Latin-1): printable ASCII stays as it is, a backslash becomes
// "\\", and every other byte "\n", "\r", "\t" or "\xNN", so that what is shown says exactly which
// bytes the device sent, and no byte can move a cursor or begin an escape sequence.
std::string ShownDeviceText(const std::string& bytes);

// One byte escaped as above, appended to out; the caller decides which bytes need it.
void AppendEscapedByte(std::string& out, unsigned char byte);

// A local path, escaped the same way for the same places: its UTF-8 stays readable; control
// characters (C0, DEL, C1) and bytes that are not part of valid UTF-8 are escaped.
std::string EscapePath(const std::string& bytes);

// Latin-1 bytes as UTF-8 text (for JSON).
std::string Latin1ToUtf8(const std::string& bytes);
