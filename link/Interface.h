#pragma once

#include <wx/string.h>

// The byte channel a protocol talks through.
class CInterface
{
public:
    virtual int Connect() = 0;
    virtual int Disconnect() = 0;
    // Writes length bytes from buffer; unless noRead, then reads at most maxRead bytes into the
    // same buffer within timeout ms, setting buffer[0] to 0 first and length to the count received.
    virtual int SendAndRead(char*& buffer, unsigned int& length, unsigned int maxRead, long timeout,
                            int noRead) = 0;
    // Reads at most length bytes within timeout ms; length becomes the count received.
    virtual int Read(char*& buffer, unsigned int& length, long timeout) = 0;
    virtual ~CInterface() = default;
    virtual wxString GetInterfaceName() = 0;
};
