#pragma once

#include "config/Memories.h"

#include <wx/string.h>

#include <cstddef>
#include <string>

// What a user asks of a memory.
enum class TransferKind
{
    Upload,   // an image into the memory
    Download, // the memory (an E-memory whole, or a data file) into a file
    FileList, // the data memory's list of files
};

// Why memory (a Memory menu label, or "None") cannot take the transfer, in the words the window
// and mirolan-cli both say: "the memory 'Data QL series' takes no upload"; empty when it can.
// The protocol keeps its own return codes for such a request; this is checked before queueing.
std::string TransferRefusal(TransferKind kind, const std::string& memory);

// Whether memory is an E-memory, the only memory that can be read back after an upload.
bool CanReadBack(const std::string& memory);

// Why the transfer cannot run with Xon/Xoff flow control: the line takes the bytes 0x11 and 0x13
// for its stop and go signs, so only text gets through (the line bootloader's lines, the data
// memory's records and list):
// "Xon/Xoff flow control cannot carry the binary frames of E2: turn Xon/Xoff off"; empty when it
// can run.
std::string XonXoffRefusal(const std::string& memory, bool xonXoff);

// Whether the transfer sends the file's own name to the device (the block bootloader's image,
// a data file), so that it needs a named file, not a stream.
bool NeedsFileName(const std::string& memory);

// Why path's name cannot be given to the device (CLongProtocol::DeviceName refused it for
// limit): said before the device is woken.
std::string UnsendableName(const wxString& path, std::size_t limit);
