/*
 * Runs one command on one port and gathers what happened in m_outcome. Run picks the command and
 * stores its exit status and duration; the upload, verify and download steps share one pattern:
 * announce the transfer to the session, call the core, end the transfer, then report. Failures
 * pass through a few helpers that print the line, keep it in m_outcome.error and return the exit
 * status, so a command can simply return what they give. DownloadOne does the work for a single
 * file and leaves the totals and the success message to its caller.
 */
#include "cli/PortJob.h"

#include "cli/OutputCopy.h"
#include "cli/ProgressDisplay.h"
#include "config/SettingKeys.h"
#include "config/UserConfigFile.h"
#include "files/FileNames.h"
#include "files/TemporaryFile.h"
#include "link/PortNames.h"
#include "protocol/DeviceText.h"
#include "protocol/LongProtocol.h"
#include "protocol/ResultCodes.h"
#include "transfer/InterruptedTransfers.h"
#include "transfer/ReadBackCheck.h"
#include "transfer/Requests.h"
#include "transfer/ResultMessages.h"
#include "transfer/UploadEnd.h"
#include "transfer/Words.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace
{
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A failed stat gives 0, the same as an empty file, so the callers ask only after a transfer that
// succeeded.
std::uint64_t FileSize(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

// "folder/name" split as the file selection dialog joins it; no folder for a bare name.
void SplitPath(const wxString& path, wxString& folder, wxString& name)
{
    // The split is at the last slash: "a/b/c.txt" gives "a/b" and "c.txt", while "out/" gives
    // "out" and an empty name, which Download refuses.
    const size_t slash = path.find_last_of('/');
    if (slash == wxString::npos)
    {
        folder.clear();
        name = path;
        return;
    }
    // For "/x" the part before the slash is empty, which would read as no folder at all; the root
    // is therefore kept as "/".
    folder = slash == 0 ? wxString("/") : path.substr(0, slash);
    name = path.substr(slash + 1);
}
} // namespace

std::string PortJob::Seconds(Clock::time_point since)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", SecondsSince(since));
    return text;
}

std::string PortJob::Size(std::uint64_t bytes)
{
    return FormatBytes(static_cast<double>(bytes));
}

// The trace is released from the port's plan into the session, so the same PortPlan cannot supply
// it to a second job. Plan and port are held by reference and must outlive this object.
PortJob::PortJob(const Plan& plan, PortPlan& port, OutputBoard& board)
    : m_plan(plan), m_port(port), m_out(board, port.prefix, plan.options.quiet),
      m_session(port.params, port.trace.release(), board, port.prefix),
      m_memory(plan.options.memory), m_imagePath(plan.imageBytes.c_str(), wxConvFile)
{
    m_outcome.port = PortLabel(port.params.port);
    m_outcome.label = port.label;
    if (const std::optional<PortPath> device = ResolvePortName(port.port))
        m_outcome.device = device->path;
    // Off by the option, else by the settings file: it is on by default.
    if (plan.options.verbose)
        m_session.SayLatencyOnOpen(plan.options.line.lowLatency ? "--no-low-latency"
                                                                : SettingsFileKeyText(keys::kLowLatency));
}

void PortJob::Run()
{
    const Clock::time_point start = Clock::now();
    // A command without a case below keeps this status and touches no device.
    int status = EXIT_USAGE;
    switch (m_plan.options.command)
    {
    case CliCommand::Upload:
        status = Upload();
        break;
    case CliCommand::Download:
        status = Download();
        break;
    case CliCommand::List:
        status = List();
        break;
    case CliCommand::Fetch:
        status = Fetch();
        break;
    default:
        break;
    }
    m_outcome.status = status;
    m_outcome.seconds = SecondsSince(start);
}

// The last failure wins in m_outcome.error. FetchInto relies on this: it copies the text into the
// failed file's entry right after DownloadOne returns, before a later failure or its own summary
// replaces it.
int PortJob::Failed(const std::string& line)
{
    m_out.Error(line);
    m_outcome.error = line;
    return EXIT_TRANSFER_FAILED;
}

// Only the headline is kept in m_outcome.error; the meaning is printed as a detail line below it.
// An empty message becomes "error", as in "upload failed: error".
int PortJob::TransferFailed(const std::string& what, const wxString& message,
                            const std::string& meaning)
{
    Failed(what + " failed: " + (message.empty() ? std::string("error") : message.ToStdString()));
    if (!meaning.empty())
        m_out.Detail(meaning);
    return EXIT_TRANSFER_FAILED;
}

int PortJob::FileFailed(const std::string& what, const std::string& reason)
{
    return TransferFailed(what, "File error", reason + ".");
}

// The status differs from that of a failed transfer because FetchInto stops at it, while after
// other failures it goes on to the next file.
int PortJob::PortFailed()
{
    m_outcome.error = "cannot open " + m_session.OpenFailure();
    m_out.Error(m_outcome.error);
    return EXIT_PORT_UNAVAILABLE;
}

// An unavailable port is sorted out first, since it has its own message and exit status; the rest
// is told as a failed transfer, with the memory's state added when there is one to tell.
int PortJob::Said(const std::string& what, const TransferOutcome& outcome)
{
    if (outcome.end == TransferEnd::Unavailable)
        return PortFailed();
    TransferFailed(what, StatusText(outcome), Meaning(outcome));
    const std::string state = MemoryState(outcome);
    if (!state.empty())
        m_out.Detail(state);
    return EXIT_TRANSFER_FAILED;
}

int PortJob::Upload()
{
    const std::string memory = m_plan.options.memory;
    const std::string shownMemory = ShownMemory(memory);
    const std::uint64_t size = m_plan.imageSize;
    m_outcome.file = m_plan.options.operands[0];
    m_session.Note("upload into \"" + memory + "\" from " + m_plan.imageShown + ", " +
                   std::to_string(size) + " bytes");
    const Clock::time_point start = Clock::now();
    m_session.BeginTransfer("upload", DeviceSession::Direction::Out, size);
    const InterfaceParams& params = m_session.Params();
    TransferOutcome outcome;
    {
        // Ctrl+C from here on is told what the memory holds.
        const UploadWatch watch(m_session.Protocol(), "mirolan-cli: " + m_out.Prefix(), shownMemory,
                                size);
        // The watch covers just this call: the block ends before the result is reported, so its
        // message cannot apply to an upload that is already over.
        outcome = m_session.Core().Upload(m_memory, m_imagePath, params.orderTimeout,
                                          params.writeTimeout, size);
    }
    const bool ok = outcome.Succeeded();
    const bool endedEarly = outcome.EndedEarly();
    // An upload can succeed without the whole image having been sent. If the device ends one of
    // 1000 bytes after 600, the outcome records 600; a full success records 1000, and a failure
    // records only the bytes confirmed.
    const std::uint64_t sent = endedEarly ? outcome.sent : size;
    m_outcome.bytes = ok ? sent : outcome.confirmed;
    m_session.EndTransfer(ok, m_outcome.bytes);
    m_session.Note("upload result " + std::to_string(outcome.result));
    if (!ok)
        return Said("upload", outcome);
    // An early end still counts as success, so it gets a message with the line and byte counts,
    // and the verification below still runs when asked for.
    if (endedEarly)
        m_out.Info(UploadResultMessage(UPLOAD_OK).ToStdString() + ": " + m_plan.imageShown +
                   " into \"" + memory + "\": the device ended the upload after line " +
                   std::to_string(outcome.linesSent) + " of " +
                   std::to_string(outcome.imageLines) + " (" + std::to_string(sent) + " of " +
                   std::to_string(size) + " bytes) in " + Seconds(start));
    else
        m_out.Info(UploadResultMessage(UPLOAD_OK).ToStdString() + ": " + m_plan.imageShown +
                   " sent into \"" + memory + "\" (" + Size(size) + " in " + Seconds(start) + ")");
    if (m_plan.options.verify)
        return Verify();
    return EXIT_OK;
}

// The result is set to false before anything can fail, so each early return leaves it so; it turns
// true only after the comparison finds both the same.
int PortJob::Verify()
{
    const std::string shownMemory = ShownMemory(m_plan.options.memory);
    m_outcome.verified = false;
    PrivateTempFile readBack;
    if (!readBack.Create("mirolan-cli-verify"))
        return FileFailed("verify", std::string("cannot make a temporary file: ") +
                                        std::strerror(errno));
    wxString path;
    ToPath(readBack.Path(), path);
    m_session.Note("verify: \"" + m_plan.options.memory + "\" read back into " + readBack.Path());
    // The read-back is the image in frames of 256 bytes, each with STX and ETX: its share of
    // that is the bar's percentage.
    const std::uint64_t frames = (m_plan.imageSize + 255) / 256;
    // The frame count is rounded up, so a partly filled last frame counts too: 600 bytes make (600
    // + 255) / 256 = 3 frames, and 600 + 2 * 3 = 606 bytes are expected.
    m_session.BeginTransfer("verify", DeviceSession::Direction::In, m_plan.imageSize + 2 * frames);
    const InterfaceParams& params = m_session.Params();
    const TransferOutcome outcome =
        m_session.Core().Download(m_memory, path, params.orderTimeout, params.readTimeout);
    const bool ok = outcome.Succeeded();
    const std::uint64_t size = ok ? FileSize(readBack.Path()) : 0;
    m_session.EndTransfer(ok, ok ? std::optional<std::uint64_t>(size) : std::nullopt);
    m_session.Note("verify result " + std::to_string(outcome.result) + ", " +
                   std::to_string(size) + " bytes");
    // This end is told apart from the others so that a failed read-back is not mistaken for a
    // failed upload.
    if (outcome.end == TransferEnd::Failed)
        return TransferFailed("verify", StatusText(outcome),
                              "The memory could not be read back whole; the device had "
                              "confirmed the upload.");
    if (!ok)
        return Said("verify", outcome);
    const ReadBackCheck check = CompareReadBack(m_plan.imageBytes, readBack.Path());
    // A difference gives the status of a failed transfer, even though the upload itself has
    // already been reported as done.
    if (check.verdict != ReadBackCheck::Verdict::Same)
        return Failed(ReadBackFailure(check, shownMemory, m_plan.imageShown));
    m_outcome.verified = true;
    m_out.Info("Verified: " + shownMemory + " holds " + m_plan.imageShown + " (" +
               Size(check.image) + " compared)");
    return EXIT_OK;
}

// Each failure here has already been printed and kept in m_outcome.error when this returns, so
// callers just pass on or count the status. The target is filled in even then, as FetchInto
// records it for failed files too.
PortJob::Downloaded PortJob::DownloadOne(const wxString& memory, const wxString& folder,
                                         const wxString& name, const std::string& what,
                                         const std::string& label)
{
    Downloaded done;
    // Found out before the device is woken for nothing; the protocol checks them again.
    const wxString path = folder.empty() ? name : folder + "/" + name;
    done.target = PathBytes(path);
    const std::string dir = folder.empty() ? std::string(".") : PathBytes(folder);
    if (!IsFolder(dir))
    {
        done.status = FileFailed(what, "there is no folder '" + EscapePath(dir) + "'");
        return done;
    }
    if (IsFolder(done.target))
    {
        done.status = FileFailed(what, "'" + EscapePath(done.target) + "' is a folder");
        return done;
    }
    std::string deviceName;
    // The name is checked only for the data memory; for another memory the test stops at the first
    // condition and deviceName stays empty.
    if (memory == kDataMemory &&
        !CLongProtocol::DeviceName(path, CLongProtocol::kMaxRequestName, deviceName))
    {
        done.status = FileFailed(what, UnsendableName(path, CLongProtocol::kMaxRequestName));
        return done;
    }

    m_session.Note(what + " from \"" + CLongProtocol::ToBytes(memory) + "\" into " + done.target);
    // The size is given as 0 because the length is not known beforehand, unlike in Verify, which
    // works it out from the image.
    m_session.BeginTransfer(label, DeviceSession::Direction::In, 0);
    const InterfaceParams& params = m_session.Params();
    TransferOutcome outcome;
    {
        // Ctrl+C from here on is told that the target is as it was.
        const DownloadWatch watch("mirolan-cli: " + m_out.Prefix(), what, TargetLeft(done.target));
        outcome = m_session.Core().Download(memory, path, params.orderTimeout, params.readTimeout);
    }
    const bool ok = outcome.Succeeded();
    if (ok)
        done.bytes = FileSize(done.target);
    m_session.EndTransfer(ok, ok ? std::optional<std::uint64_t>(done.bytes) : std::nullopt);
    m_session.Note(what + " result " + std::to_string(outcome.result));
    // Silence from the device is handled before the general failure, so that the user gets the
    // likely causes along with the name that was asked for.
    if (outcome.end == TransferEnd::NothingSent)
    {
        done.status = Failed(what + " failed: nothing received");
        m_out.Detail("The device sent no record for '" + ShownDeviceText(deviceName) +
                     "': it holds no such file, or it does not answer.");
    }
    else if (!ok)
        done.status = Said(what, outcome);
    return done;
}

// The answer describes the target as it is at the call, so it must be taken before the download
// starts. lstat does not follow links, so a link pointing nowhere counts as existing.
std::string PortJob::TargetLeft(const std::string& target) const
{
    if (m_plan.toStdout)
        return "nothing went to standard output";
    struct stat status;
    if (::lstat(target.c_str(), &status) == 0)
        return "'" + EscapePath(target) + "' stays as it was";
    return "no '" + EscapePath(target) + "' was made";
}

int PortJob::Download()
{
    // Standard output gets only a whole download: it goes into a file of its own first.
    PrivateTempFile stream;
    std::string target = m_port.target;
    if (m_plan.toStdout)
    {
        if (!stream.Create("mirolan-cli-download"))
            return FileFailed("download", std::string("cannot make a temporary file: ") +
                                              std::strerror(errno));
        // From here the temporary file is the target and takes the same path as a named one. The
        // stream object stays in scope to the end of the method because the copy below reads it by
        // its path.
        target = stream.Path();
    }
    m_outcome.file = m_plan.toStdout ? kStream : target;
    wxString path, folder, name;
    if (!ToPath(target, path))
        return FileFailed("download", "the name '" + EscapePath(target) +
                                          "' does not fit the locale's encoding");
    SplitPath(path, folder, name);
    if (name.empty())
        return FileFailed("download", "'" + EscapePath(target) + "' is a folder");

    const Clock::time_point start = Clock::now();
    const Downloaded done = DownloadOne(m_memory, folder, name, "download", "download");
    if (done.status != EXIT_OK)
        return done.status;
    m_outcome.bytes = done.bytes;
    if (m_plan.toStdout)
    {
        // The time reported below includes this copy, as Seconds(start) is evaluated after it.
        // When the copy fails, m_outcome.bytes still holds what came from the device.
        const std::string failure = CopyToResult(stream.Path(), m_out.Board());
        if (!failure.empty())
            return Failed(failure);
    }
    m_out.Info(DownloadResultMessage(DOWNLOAD_OK).ToStdString() + ": " +
               (m_plan.toStdout ? std::string("standard output") : EscapePath(done.target)) +
               " (" + Size(done.bytes) + " in " + Seconds(start) + ")");
    return EXIT_OK;
}
