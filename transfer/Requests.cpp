/*
 * Decides from a memory's label what can be asked of it, and words the refusals. FamilyOfLabel
 * turns the label into a family, and the family settles each answer. The refusal functions return
 * an empty string for "allowed", so callers test for emptiness. The checks look only at their
 * arguments and send nothing.
 */
#include "transfer/Requests.h"

#include "files/FileNames.h"
#include "protocol/DeviceText.h"
#include "protocol/LongProtocol.h"

namespace
{
bool Takes(TransferKind kind, MemoryFamily family)
{
    switch (kind)
    {
    case TransferKind::Upload:
        return family == MemoryFamily::EMemory || family == MemoryFamily::LineBootloader ||
               family == MemoryFamily::BlockBootloader;
    case TransferKind::Download:
        return family == MemoryFamily::EMemory || family == MemoryFamily::DataMemory;
    case TransferKind::FileList:
        return family == MemoryFamily::DataMemory;
    }
    // The switch has no default, so a compiler can warn when a new kind is not handled; a value
    // outside the enum is refused.
    return false;
}

const char* Verb(TransferKind kind)
{
    switch (kind)
    {
    case TransferKind::Upload: return "upload";
    case TransferKind::Download: return "download";
    case TransferKind::FileList: return "file list";
    }
    return "transfer";
}
} // namespace

std::string TransferRefusal(TransferKind kind, const std::string& memory)
{
    if (Takes(kind, FamilyOfLabel(memory)))
        return {};
    return "the memory '" + memory + "' takes no " + Verb(kind);
}

bool CanReadBack(const std::string& memory)
{
    return FamilyOfLabel(memory) == MemoryFamily::EMemory;
}

std::string XonXoffRefusal(const std::string& memory, bool xonXoff)
{
    const MemoryFamily family = FamilyOfLabel(memory);
    // Every family but these two passes, so an empty answer does not say that the memory takes the
    // transfer: that is for TransferRefusal to tell.
    if (!xonXoff || (family != MemoryFamily::EMemory && family != MemoryFamily::BlockBootloader))
        return {};
    return "Xon/Xoff flow control cannot carry the binary frames of " + memory +
           ": turn Xon/Xoff off";
}

bool NeedsFileName(const std::string& memory)
{
    // The line bootloader and the E-memory are not among these, so their images may come from a
    // stream.
    const MemoryFamily family = FamilyOfLabel(memory);
    return family == MemoryFamily::BlockBootloader || family == MemoryFamily::DataMemory;
}

std::string UnsendableName(const wxString& path, std::size_t limit)
{
    // Shown as the user typed it: a name without a Latin-1 form has no bytes in that form.
    return "the name '" + EscapePath(PathBytes(CLongProtocol::NamePart(path)).substr(0, 64)) +
           "' cannot be sent to the device: it must be at most " + std::to_string(limit) +
           " bytes, each character one byte (Latin-1)";
}
