#include "transfer/OpenErrorWords.h"

namespace
{
using ctb::OpenError;

struct Row
{
    OpenError error;
    const char* status;
    const char* advice;    // null: the kit's own description
    const char* portState; // null: the kit's own description
    bool sentence = false;  // the window says the advice too: the status word leaves it open
};

const Row kRows[] = {
    {OpenError::None, "", nullptr, "present"},
    {OpenError::Absent, "absent",
     "no such device; is it plugged in? (mirolan-cli ports lists the ports)", "absent"},
    {OpenError::Busy, "busy", "in use by another program; close it and try again", "busy"},
    {OpenError::PermissionDenied, "no access",
     "permission denied. Serial devices belong to the group 'dialout': sudo adduser $USER "
     "dialout, then log in again",
     "not permitted"},
    // Went away as it was opened, or as it was probed.
    {OpenError::Lost, ctb::kPortLostText, nullptr, "absent"},
    // A network port: the server, not a device, is what the user looks at.
    {OpenError::UnknownHost, "unknown host",
     "the host name does not resolve; check the name in the port's URL", nullptr, true},
    {OpenError::Refused, "connection refused",
     "the server refused the connection: is the serial device server running, and is that its "
     "port?",
     "absent", true},
    {OpenError::NoAnswer, "no answer", "the server did not answer within the order time-out",
     "absent", true},
};

const Row* Find(OpenError error)
{
    for (const Row& row : kRows)
        if (row.error == error)
            return &row;
    return nullptr;
}
} // namespace

const char* OpenStatusWord(OpenError error)
{
    const Row* row = Find(error);
    return row ? row->status : "refused";
}

const char* OpenAdvice(OpenError error)
{
    const Row* row = Find(error);
    return row && row->advice ? row->advice : ctb::OpenErrorText(error);
}

const char* PortStateWord(OpenError error)
{
    const Row* row = Find(error);
    return row && row->portState ? row->portState : ctb::OpenErrorText(error);
}

bool OpenAdviceSaid(OpenError error)
{
    const Row* row = Find(error);
    return row && row->sentence;
}
