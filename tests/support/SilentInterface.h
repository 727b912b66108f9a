#pragma once

#include "link/Interface.h"

// A byte channel that opens, closes and never gets a byte: the base of the doubles whose protocol
// is a fake too, so that only what a transfer makes of its result counts.
class SilentInterface : public CInterface
{
public:
    int Connect() override { return 0; }
    int Disconnect() override { return 0; }
    int SendAndRead(char*&, unsigned int& length, unsigned int, long, int) override
    {
        length = 0;
        return 0;
    }
    int Read(char*&, unsigned int& length, long) override
    {
        length = 0;
        return 0;
    }
};
