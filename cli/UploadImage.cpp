/*
 * Checks the image to upload and enters its shown name, size and path in the plan. Standard input
 * is first copied to a temporary file, which then passes the same checks as a named file. A
 * failure fills in the reason and returns false at once, so the plan may be partly filled by then.
 */
#include "cli/UploadImage.h"

#include "cli/EscapedText.h"
#include "cli/Paths.h"
#include "link/ctb/UniqueFd.h"
#include "protocol/LongProtocol.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{
using Family = CLongProtocol::Family;

// Reads standard input whole into a private file: the image is complete before the device is
// woken for it.
bool ReadStandardInput(PrivateTempFile& image, std::string& error)
{
    if (!image.Create("mirolan-cli-stdin"))
    {
        error = std::string("cannot make a temporary file: ") + std::strerror(errno);
        return false;
    }
    char buffer[64 * 1024];
    for (;;)
    {
        // A pipe hands over its data in pieces of any length, so only a read of 0 bytes means the
        // end.
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            error = std::string("cannot read standard input: ") + std::strerror(errno);
            return false;
        }
        if (got == 0)
            return true;
        // write may take less than it is given: if 40000 of 65536 bytes go, the next round starts
        // at 40000 with the remaining 25536.
        for (ssize_t done = 0; done < got;)
        {
            const ssize_t put = ::write(image.Fd(), buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            // 0 counts as a failure too, since done would not move and the loop would never end.
            if (put <= 0)
            {
                error = std::string("cannot keep standard input in a temporary file: ") +
                        std::strerror(errno);
                return false;
            }
            done += put;
        }
    }
}
} // namespace

bool PrepareImage(Plan& plan, PrivateTempFile& stdinCopy, std::string& reason)
{
    // Read without a check: the command line must have supplied an operand before this is called.
    const std::string& file = plan.options.operands[0];
    std::string bytes = file;
    if (file == kStream)
    {
        if (!ReadStandardInput(stdinCopy, reason))
            return false;
        bytes = stdinCopy.Path();
        plan.imageShown = "standard input";
    }
    else
        plan.imageShown = EscapePath(file);
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before the check
    // below can refuse it. fstat then asks about the file that was opened, not about whatever the
    // path names by that time.
    const ctb::UniqueFd image(::open(bytes.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (!image || ::fstat(image.get(), &status) != 0)
    {
        reason = "cannot read '" + EscapePath(file) + "': " + std::strerror(errno);
        return false;
    }
    // A folder can be opened for reading, so the open above does not catch it.
    if (S_ISDIR(status.st_mode))
    {
        reason = "'" + EscapePath(file) + "' is a folder";
        return false;
    }
    // A FIFO or a device has no end to send up to, nor a length to check the upload against.
    if (!S_ISREG(status.st_mode))
    {
        reason = "'" + EscapePath(file) + "' is not a regular file";
        return false;
    }
    plan.imageSize = static_cast<std::uint64_t>(status.st_size);
    plan.imageBytes = bytes;
    wxString path;
    if (!ToPath(bytes, path))
    {
        reason = "the name '" + EscapePath(file) + "' does not fit the locale's encoding";
        return false;
    }
    std::string deviceName;
    // Other families skip the name check. deviceName is needed only for the call; what counts is
    // whether the name can be sent. For standard input it is the temporary file's name that is
    // tested.
    if (CLongProtocol::FamilyOf(wxString(plan.options.memory)) == Family::BlockBootloader &&
        !CLongProtocol::DeviceName(path, CLongProtocol::kMaxHeaderName, deviceName))
    {
        reason = UnsendableName(path, CLongProtocol::kMaxHeaderName);
        return false;
    }
    return true;
}
