#pragma once

#include <wx/string.h>

#include <cstdint>

class LinkStop;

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
    // Throws away what the device sent unasked, so that it is not taken for the reply to the next
    // request. quietMs 0: what has arrived already, without waiting. Above 0: reads and drops
    // until the line has been silent for quietMs (a late reply to a request that timed out),
    // within an overall bound. Returns the count of bytes dropped.
    virtual std::uint64_t DiscardInput(long quietMs)
    {
        (void)quietMs;
        return 0;
    }
    // The stop that cuts this channel's waits short (null: none). Not owned; it must outlive
    // every wait. A channel without waits of its own ignores it.
    virtual void SetStop(const LinkStop* stop) { (void)stop; }
};
