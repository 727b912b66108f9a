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
    // True when the device went away (unplugged, hung up) since the last Connect: a transfer that
    // ended that way is told apart from a device that merely fell silent.
    virtual bool PortLost() { return false; }
};
