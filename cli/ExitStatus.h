#pragma once

// What mirolan-cli ends with.
enum ExitStatus : int
{
    EXIT_OK = 0,
    EXIT_TRANSFER_FAILED = 1, // also a file that cannot be read or written
    EXIT_USAGE = 2,
    EXIT_PORT_UNAVAILABLE = 3,
};
