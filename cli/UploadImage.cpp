/*
 * Checks the image of an upload and fills in the plan's fields for it. Standard input is first
 * copied whole into a temporary file, and from then on it takes the same path as a named file:
 * open, look at its type and size, convert its name. The first check that fails ends the work with
 * a reason fit for a message.
 */
#include "cli/UploadImage.h"

#include "files/FdIo.h"
#include "files/FileNames.h"
#include "files/UniqueFd.h"
#include "protocol/DeviceText.h"
#include "protocol/LongProtocol.h"
#include "transfer/Requests.h"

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
    // Each failure reads errno straight after the copy, before another call can change it. A
    // refused write leaves the switch for the message below it.
    switch (files::Copy(STDIN_FILENO, image.Fd()))
    {
    case files::CopyEnd::Done:
        return true;
    case files::CopyEnd::ReadFailed:
        error = std::string("cannot read standard input: ") + std::strerror(errno);
        return false;
    case files::CopyEnd::SinkRefused:
        break;
    }
    error = std::string("cannot keep standard input in a temporary file: ") + std::strerror(errno);
    return false;
}
} // namespace

// Needs at least one operand. For standard input the plan keeps the path of stdinCopy, which
// removes its file when it goes, so stdinCopy must live until the upload is over. After a false
// return the plan may be partly filled.
bool PrepareImage(Plan& plan, PrivateTempFile& stdinCopy, std::string& reason)
{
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
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait here and never reach the
    // check that turns it down. The type and size are then asked of the open descriptor, so both
    // belong to the same file.
    const files::UniqueFd image(::open(bytes.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (!image || ::fstat(image.get(), &status) != 0)
    {
        reason = "cannot read '" + EscapePath(file) + "': " + std::strerror(errno);
        return false;
    }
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
    // Only this family is held to the limit on the name. The name itself is not kept; the call
    // serves to find out whether one can be made.
    std::string deviceName;
    if (CLongProtocol::FamilyOf(wxString(plan.options.memory)) == Family::BlockBootloader &&
        !CLongProtocol::DeviceName(path, CLongProtocol::kMaxHeaderName, deviceName))
    {
        reason = UnsendableName(path, CLongProtocol::kMaxHeaderName);
        return false;
    }
    return true;
}
