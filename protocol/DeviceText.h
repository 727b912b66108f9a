#pragma once

#include <string>

// Text from the device as it may be shown in a status bar, on a terminal or in a log. The device's
// text is one byte a character (Latin-1): printable ASCII stays as it is, a backslash becomes
// "\\", and every other byte "\n", "\r", "\t" or "\xNN", so that what is shown says exactly which
// bytes the device sent, and no byte can move a cursor or begin an escape sequence.
std::string ShownDeviceText(const std::string& bytes);

// One byte escaped as above, appended to out; the caller decides which bytes need it.
void AppendEscapedByte(std::string& out, unsigned char byte);
