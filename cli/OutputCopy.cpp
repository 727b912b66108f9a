#include "cli/OutputCopy.h"

#include "link/ctb/UniqueFd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string CopyToResult(const std::string& path, OutputBoard& board)
{
    const std::string unreadable = "download failed: cannot read the finished download: ";
    const ctb::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file)
        return unreadable + std::strerror(errno);
    char buffer[64 * 1024];
    for (;;)
    {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return unreadable + std::strerror(errno);
        if (got == 0)
            return {};
        if (!board.ResultBytes(buffer, static_cast<std::size_t>(got)))
        {
            const std::string failure =
                std::string("download failed: cannot write to standard output: ") +
                std::strerror(board.OutputError());
            board.MarkOutputErrorSaid();
            return failure;
        }
    }
}
