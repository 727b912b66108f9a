#pragma once

#include <string>

// Bytes on the line.
namespace ctl
{
constexpr unsigned char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06,
                        LF = 0x0A, CR = 0x0D, NAK = 0x15, ETB = 0x17, READY = 'C';
}

// One reply of the device, named so that a fault can be attached to it (see Fault).
struct Reply
{
    std::string step;        // "frame", "block", ...
    unsigned long index = 0; // which one of that name in the session, from 1; 0 when unique
    std::string bytes;
    std::string wrong;       // what the device sends instead when told to answer wrongly

    // ACK, "ACK C", 'C': the wrong form has NAK as its first byte.
    static Reply Control(std::string step, unsigned long index, std::string bytes)
    {
        Reply reply{std::move(step), index, std::move(bytes), {}};
        reply.wrong = reply.bytes;
        if (!reply.wrong.empty())
            reply.wrong[0] = static_cast<char>(ctl::NAK);
        return reply;
    }
    // Data: the wrong form has the byte at offset inverted.
    static Reply Data(std::string step, unsigned long index, std::string bytes, std::size_t offset)
    {
        Reply reply{std::move(step), index, std::move(bytes), {}};
        reply.wrong = reply.bytes;
        if (offset < reply.wrong.size())
            reply.wrong[offset] = static_cast<char>(~reply.wrong[offset]);
        return reply;
    }
};
