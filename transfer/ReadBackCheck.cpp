/*
 * Compares a read-back with its image in chunks and words a failed comparison. CompareReadBack
 * lets the image set the pace: it reads a chunk of it, then asks the read-back for just as many
 * bytes, so surplus bytes at the end of the memory are not looked at. The first difference or an
 * early end of the read-back settles the verdict, which ReadBackFailure turns into text.
 */
#include "transfer/ReadBackCheck.h"

#include "files/FdIo.h"
#include "files/UniqueFd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace
{
constexpr std::size_t kChunk = 64 * 1024;
} // namespace

ReadBackCheck CompareReadBack(const std::string& imagePath, const std::string& readBackPath)
{
    ReadBackCheck check;
    const files::UniqueFd image(::open(imagePath.c_str(), O_RDONLY | O_CLOEXEC));
    const files::UniqueFd readBack(::open(readBackPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!image || !readBack)
    {
        // The verdict is still Unreadable from its initialiser, here and at the read errors below,
        // so only errno has to be kept.
        check.error = errno;
        return check;
    }
    std::vector<char> a(kChunk), b(kChunk);
    std::uint64_t at = 0;
    for (;;)
    {
        const ssize_t fromImage = files::ReadFull(image.get(), a.data(), a.size());
        if (fromImage < 0)
        {
            check.error = errno;
            return check;
        }
        // The image ended without a difference. An empty image gets here on the first pass and
        // counts as Same, whatever the read-back holds.
        if (fromImage == 0)
            break;
        const ssize_t fromMemory = files::ReadFull(readBack.get(), b.data(), static_cast<std::size_t>(fromImage));
        if (fromMemory < 0)
        {
            check.error = errno;
            return check;
        }
        // The bytes both sides have are compared before the lengths, so a read-back that is both
        // wrong and short is reported as Differs.
        for (ssize_t i = 0; i < fromMemory; ++i)
        {
            if (a[static_cast<std::size_t>(i)] != b[static_cast<std::size_t>(i)])
            {
                check.verdict = ReadBackCheck::Verdict::Differs;
                // at still counts only the chunks before this one: index 10 in the second chunk
                // gives 65536 + 10 = 65546.
                check.offset = at + static_cast<std::uint64_t>(i);
                return check;
            }
        }
        at += static_cast<std::uint64_t>(fromImage);
        if (fromMemory < fromImage)
        {
            // The whole image's length is said too: the rest of it is counted first.
            check.verdict = ReadBackCheck::Verdict::Short;
            // at already includes the whole image chunk, so the missing part is taken off again.
            // Image 100000 bytes, read-back 70000: the second chunk has 34464 against 4464, and
            // 100000 - 30000 = 70000.
            check.readBack = at - static_cast<std::uint64_t>(fromImage - fromMemory);
            for (ssize_t n; (n = files::ReadFull(image.get(), a.data(), a.size())) > 0;)
                at += static_cast<std::uint64_t>(n);
            check.image = at;
            return check;
        }
    }
    check.verdict = ReadBackCheck::Verdict::Same;
    check.image = at;
    return check;
}

std::string ReadBackFailure(const ReadBackCheck& check, const std::string& memory,
                            const std::string& image)
{
    switch (check.verdict)
    {
    case ReadBackCheck::Verdict::Differs:
        return "verify failed: " + memory + " differs from " + image + " at byte " +
               std::to_string(check.offset);
    case ReadBackCheck::Verdict::Short:
        return "verify failed: " + memory + " read back " + std::to_string(check.readBack) +
               " of " + std::to_string(check.image) + " bytes";
    case ReadBackCheck::Verdict::Same:
    case ReadBackCheck::Verdict::Unreadable:
        break;
    }
    return std::string("verify failed: cannot compare: ") + std::strerror(check.error);
}
