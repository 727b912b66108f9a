/*
 * Streams a finished file to the board's result stream piece by piece and turns each way the copy
 * can end into a message, empty text meaning success.
 */
#include "cli/OutputCopy.h"

#include "files/FdIo.h"
#include "files/UniqueFd.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

std::string CopyToResult(const std::string& path, OutputBoard& board)
{
    const std::string unreadable = "download failed: cannot read the finished download: ";
    const files::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file)
        return unreadable + std::strerror(errno);
    const files::CopyEnd end = files::ForEachPiece(
        file.get(), [&board](const char* data, std::size_t count) {
            return board.ResultBytes(data, count);
        });
    if (end == files::CopyEnd::ReadFailed)
        return unreadable + std::strerror(errno);
    // The board has kept the write error, so its text comes from OutputError() rather than from
    // errno, as for a failed read.
    if (end == files::CopyEnd::SinkRefused)
    {
        board.MarkOutputErrorSaid();
        return std::string("download failed: cannot write to standard output: ") +
               std::strerror(board.OutputError());
    }
    return {};
}
