#pragma once

#include "devsim/Reply.h"

#include <cstddef>

class Log;
class Storage;
struct Options;

// What a memory family's side of an exchange may use.
class DeviceContext
{
public:
    // Sends a reply (unless a fault says otherwise).
    virtual void Send(Reply reply) = 0;
    // True when more bytes from the PC are already on their way: a frame that ended in ETX
    // goes on when they follow.
    virtual bool MoreInputQueued() = 0;
    virtual Log& GetLog() = 0;
    virtual const Storage& GetStorage() = 0;
    virtual const Options& GetOptions() = 0;

protected:
    ~DeviceContext() = default;
};

// The device side of one family's exchange, from its first byte until it is complete.
class Family
{
public:
    virtual ~Family() = default;
    virtual void OnByte(unsigned char byte) = 0;
    // Bytes that came together (count > 0): takes what it can at once and returns how many; the
    // rest is handed on again. One at a time unless a family takes more.
    virtual std::size_t OnBytes(const unsigned char* bytes, std::size_t /*count*/)
    {
        OnByte(bytes[0]);
        return 1;
    }
    // Complete: the next byte begins a new exchange.
    virtual bool Done() const = 0;
    // The PC closed the port before the exchange was complete.
    virtual void OnClosed() {}
    // An E-memory upload, which the PC ends with ETB without awaiting a reply.
    virtual bool AwaitsClosingEtb() const { return false; }
};
