/*
 * Maps each OpenError to a fixed English phrase that fits into a longer message; every result is a
 * string with static lifetime, so callers keep the pointer freely and never release it.
 */
#include "link/ctb/OpenError.h"

namespace ctb
{
const char* OpenErrorText(OpenError error)
{
    // There is no default label, so a compiler that checks enum switches can point at an
    // enumerator added without a text.
    switch (error)
    {
    case OpenError::None:
        return "no error";
    case OpenError::UnknownName:
        return "not a port name or device path";
    case OpenError::Absent:
        return "no such device";
    case OpenError::Busy:
        return "device busy (in use by another program)";
    case OpenError::PermissionDenied:
        return "permission denied";
    case OpenError::NotSerial:
        return "not a serial device";
    case OpenError::BadSettings:
        return "line settings refused";
    case OpenError::Lost:
        return kPortLostText;
    case OpenError::UnknownHost:
        return "unknown host";
    case OpenError::Refused:
        return "connection refused";
    case OpenError::Unreachable:
        return "host unreachable";
    case OpenError::NoAnswer:
        return "no answer from the server";
    case OpenError::Other:
        break;
    }
    // Reached by Other and by a value outside the enumerators.
    return "cannot open device";
}
} // namespace ctb
