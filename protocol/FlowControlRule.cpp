/*
 * Refuses Xon/Xoff for the two binary memory families by returning a message.
 */
#include "protocol/FlowControlRule.h"

#include "protocol/LongProtocol.h"

wxString XonXoffRefusal(const wxString& memory, bool xonXoff)
{
    using Family = CLongProtocol::Family;
    // Without Xon/Xoff no byte is reserved, so the family is not looked up.
    if (!xonXoff)
        return wxString();
    const Family family = CLongProtocol::FamilyOf(memory);
    if (family != Family::EMemory && family != Family::BlockBootloader)
        return wxString();
    return "Xon/Xoff flow control cannot carry the binary frames of " + memory +
           ": turn Xon/Xoff off";
}
