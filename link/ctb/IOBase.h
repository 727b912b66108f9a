#pragma once

namespace ctb
{
// A write time-out with all bits set: no time limit of its own.
constexpr unsigned int kNoTimeLimit = 0xFFFFFFFFu;

// A byte device that is opened, read and written with time-outs, then closed.
class IOBase
{
public:
    virtual ~IOBase() = default;

    // Opens the device; settings points to the device's settings record, or is null for the
    // defaults. 0 or more when open, -1 when not.
    virtual int Open(const char* devname, const void* settings = nullptr) = 0;
    // Closes the device if it is open; always 0.
    virtual int Close() = 0;
    virtual bool IsOpen() const = 0;

    // Returns as soon as count bytes have arrived or timeoutMs has passed since the call;
    // the result is the count received (-1 when not open).
    virtual int Readv(char* buffer, unsigned int count, unsigned int timeoutMs) = 0;
    // Writes count bytes within timeoutMs (kNoTimeLimit: none); the result is the count written
    // (-1 when not open).
    virtual int Writev(const char* buffer, unsigned int count, unsigned int timeoutMs) = 0;
};
} // namespace ctb
