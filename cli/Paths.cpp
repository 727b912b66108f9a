#include "cli/Paths.h"

#include "protocol/DeviceText.h"
#include "files/FileNames.h"
#include "protocol/LongProtocol.h"

std::string Bytes(const wxString& text)
{
    return CLongProtocol::ToBytes(text);
}

std::string UnsendableName(const wxString& path, std::size_t limit)
{
    // Shown as the user typed it: a name without a Latin-1 form has no bytes in that form.
    return "the name '" + EscapePath(PathBytes(CLongProtocol::NamePart(path)).substr(0, 64)) +
           "' cannot be sent to the device: it must be at most " + std::to_string(limit) +
           " bytes, each character one byte (Latin-1)";
}
