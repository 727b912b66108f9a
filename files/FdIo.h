#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>

// Plain reads and writes of a descriptor with EINTR taken care of here, once. Async-signal-safe
// where said: a stop signal's handler writes its report with them.
namespace files
{
// One read(2) or write(2), again while a signal interrupts it before any byte moved; its result
// as the call gives it (-1 with errno, EAGAIN included). Async-signal-safe.
ssize_t ReadSome(int fd, void* buffer, std::size_t count);
ssize_t WriteSome(int fd, const void* data, std::size_t count);

// Reads until count bytes are in or the file ends: the bytes read, -1 on an error (errno set).
ssize_t ReadFull(int fd, void* buffer, std::size_t count);
// Writes all of data, however short the writes come back; false on an error (errno set, 0 when
// the descriptor took nothing). Async-signal-safe.
bool WriteAll(int fd, const void* data, std::size_t count);

enum class CopyEnd
{
    Done,        // the source ended
    ReadFailed,  // errno says why
    SinkRefused, // the sink returned false
};
// Reads fd to its end, each piece handed to sink as it comes.
CopyEnd ForEachPiece(int fd, const std::function<bool(const char* data, std::size_t count)>& sink);
// Copies from to its end into to; SinkRefused when writing to failed (errno set).
CopyEnd Copy(int from, int to);
} // namespace files
