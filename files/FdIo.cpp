/*
 * Builds descriptor I/O in layers: single calls repeated on EINTR, loops over them that finish a
 * whole count, and a copy loop that feeds what it reads to a callback. Failures pass upwards as
 * return values, with the reason left in errno.
 */
#include "files/FdIo.h"

#include <unistd.h>

#include <cerrno>

namespace files
{
ssize_t ReadSome(int fd, void* buffer, std::size_t count)
{
    ssize_t got;
    do
        got = ::read(fd, buffer, count);
    while (got < 0 && errno == EINTR);
    return got;
}

ssize_t WriteSome(int fd, const void* data, std::size_t count)
{
    ssize_t put;
    do
        put = ::write(fd, data, count);
    while (put < 0 && errno == EINTR);
    return put;
}

ssize_t ReadFull(int fd, void* buffer, std::size_t count)
{
    char* at = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < count)
    {
        // A pipe may give 3 of 10 bytes; the next call then asks for 7 at offset 3.
        const ssize_t n = ReadSome(fd, at + got, count - got);
        // Bytes that arrived before the error stay in buffer, but their count is lost.
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

bool WriteAll(int fd, const void* data, std::size_t count)
{
    const char* at = static_cast<const char*>(data);
    while (count > 0)
    {
        const ssize_t put = WriteSome(fd, at, count);
        if (put <= 0)
        {
            // A write that returns 0 sets no errno, so an older value would pass for the reason.
            if (put == 0)
                errno = 0;
            return false;
        }
        at += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

CopyEnd ForEachPiece(int fd, const std::function<bool(const char* data, std::size_t count)>& sink)
{
    // Reused for each piece: sink must copy whatever it keeps after returning.
    char buffer[64 * 1024];
    for (;;)
    {
        const ssize_t got = ReadSome(fd, buffer, sizeof buffer);
        if (got < 0)
            return CopyEnd::ReadFailed;
        if (got == 0)
            return CopyEnd::Done;
        if (!sink(buffer, static_cast<std::size_t>(got)))
            return CopyEnd::SinkRefused;
    }
}

CopyEnd Copy(int from, int to)
{
    return ForEachPiece(from, [to](const char* data, std::size_t count) {
        return WriteAll(to, data, count);
    });
}
} // namespace files
