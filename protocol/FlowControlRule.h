#pragma once

#include <wx/string.h>

// Whether a transfer can run with Xon/Xoff (software) flow control. The line takes the bytes
// 0x11 and 0x13 for its stop and go signs and drops them from the data, so only text gets
// through whole: the line bootloader's lines and the data memory's records and file list. The
// frames of an E-memory and the block bootloader's blocks carry any byte.
//
// The reason the transfer into or out of memory cannot run, said before the device is woken:
// "Xon/Xoff flow control cannot carry the binary frames of E2: turn Xon/Xoff off"; empty text
// when it can run.
wxString XonXoffRefusal(const wxString& memory, bool xonXoff);
