#pragma once

#include "link/ctb/OpenError.h"
#include "transfer/Requests.h"

#include <cstdint>
#include <string>

// How one operation on the device ended.
enum class TransferEnd
{
    Ok,
    Unavailable, // the port could not be opened (openError says why)
    PortLost,    // the port went away during the operation
    NothingSent, // the device sent not one byte where a silent device cannot be told from an
                 // empty one (a file list, a data file)
    Failed,      // the protocol's result says what failed
};

// One operation's end, and what the device confirmed of it.
struct TransferOutcome
{
    TransferKind kind = TransferKind::Upload;
    TransferEnd end = TransferEnd::Ok;
    int result = 0; // the protocol's code
    ctb::OpenError openError = ctb::OpenError::None;
    std::string openDetail; // more about openError from the port ("the server set 9600 baud")
    std::string port;   // the interface's name
    std::string memory; // the memory's label
    // An upload: the image's size, its bytes the device confirmed and those that went out, and
    // for the line bootloader the lines sent and the lines the image holds.
    std::uint64_t imageBytes = 0;
    std::uint64_t confirmed = 0;
    std::uint64_t sent = 0;
    std::uint64_t linesSent = 0;
    std::uint64_t imageLines = 0;
    bool touched = false; // any of the image went out
    bool changed = false; // the image changed while it went out
    std::uint64_t received = 0; // bytes the device sent

    bool Succeeded() const { return end == TransferEnd::Ok; }
    // The line bootloader said "f3" before the last line: it has what it wants, not the file.
    bool EndedEarly() const { return Succeeded() && linesSent < imageLines; }
};

// The list's result in the window's first CMD_FILE_NAME report when the device sent nothing:
// not a failure, but no list either.
inline constexpr int kListSentNothing = 1;
