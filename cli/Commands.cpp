#include "cli/Commands.h"

#include "cli/DeviceSession.h"
#include "cli/LinkSettings.h"
#include "Kody/Watek.h"
#include "cli/Messages.h"
#include "cli/PortsCommand.h"
#include "link/PortNames.h"
#include "link/ctb/DeviceNames.h"
#include "link/ctb/SerialPort.h"
#include "link/ctb/UniqueFd.h"
#include "protocol/FileNames.h"
#include "protocol/ResultCodes.h"
#include "protocol/ResultMessages.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace
{
using Clock = std::chrono::steady_clock;

const wxString kDataMemory = "Data QL series";

void Error(const std::string& text)
{
    std::fprintf(stderr, "mirolan-cli: %s\n", text.c_str());
}

void Info(const CliOptions& options, const std::string& text)
{
    if (!options.quiet)
        std::fprintf(stderr, "%s\n", text.c_str());
}

// Text for and from the device is bytes; so are file names on the command line.
std::string Bytes(const wxString& text)
{
    return CLongProtocol::ToBytes(text);
}


std::string Seconds(Clock::time_point since)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s",
                  std::chrono::duration<double>(Clock::now() - since).count());
    return text;
}

// The window's message for the result, then what it means.
int TransferFailed(const std::string& what, const wxString& message, const std::string& meaning)
{
    Error(what + " failed: " + (message.empty() ? std::string("error") : message.ToStdString()));
    if (!meaning.empty())
        std::fprintf(stderr, "  %s\n", meaning.c_str());
    return EXIT_TRANSFER_FAILED;
}

int FileFailed(const std::string& what, const std::string& reason)
{
    return TransferFailed(what, "File error", reason + ".");
}

int PortFailed(const DeviceSession& session)
{
    Error("cannot open " + session.OpenFailure());
    return EXIT_PORT_UNAVAILABLE;
}

// Said in place of the result's message: "Data error" would blame the device.
int PortLost(const std::string& what)
{
    Error(what + " failed: " + CWatekRoboczy::kPortLost);
    std::fprintf(stderr, "  The device or its adapter disappeared during the transfer; plug it in "
                         "and try again.\n");
    return EXIT_TRANSFER_FAILED;
}

// A name the device cannot be given whole, said before the device is woken.
int NameRefused(const std::string& what, const wxString& path, size_t limit)
{
    return FileFailed(what, "the name '" + Bytes(CLongProtocol::NamePart(path)).substr(0, 64) +
                                "' cannot be sent to the device: it must be at most " +
                                std::to_string(limit) +
                                " bytes, each character one byte (Latin-1)");
}

// A path from the command line as the protocol takes it; false when the user's locale cannot
// read it.
bool ToPath(const std::string& bytes, wxString& path)
{
    path = wxString(bytes.c_str(), wxConvFile);
    return !path.empty() || bytes.empty();
}

// "folder/name" split as the file selection dialog joins it; no folder for a bare name.
void SplitPath(const wxString& path, wxString& folder, wxString& name)
{
    const size_t slash = path.find_last_of('/');
    if (slash == wxString::npos)
    {
        folder.clear();
        name = path;
        return;
    }
    folder = slash == 0 ? wxString("/") : path.substr(0, slash);
    name = path.substr(slash + 1);
}

// The name a listed file is saved under: ".txt" added when it has no dot.
wxString SavedName(const wxString& name)
{
    return name.find('.') == wxString::npos ? name + ".txt" : name;
}

class Run
{
public:
    Run(const CliOptions& options, const InterfaceParams& params, std::FILE* trace)
        : m_options(options),
          m_session(params, trace, ChooseProgressStyle(options.quiet, stderr))
    {
    }

    int Upload();
    int Download();
    int List();
    int Fetch();

private:
    // Downloads one file of the memory into folder/name. The exit status of that file.
    int DownloadOne(const wxString& memory, const wxString& folder, const wxString& name,
                    const std::string& what, bool announce);
    // The device's file list without blank entries; sets status when it fails.
    bool FetchList(wxArrayString& names, int& status);

    const CliOptions& m_options;
    DeviceSession m_session;
};

int Run::Upload()
{
    const wxString memory(m_options.memory);
    const std::string file = m_options.operands[0];
    // Found out before the device is woken for nothing.
    const ctb::UniqueFd image(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (!image || ::fstat(image.get(), &status) != 0)
        return FileFailed("upload", "cannot read '" + file + "': " + std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        return FileFailed("upload", "'" + file + "' is a folder");
    const std::uint64_t size = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
    wxString path;
    if (!ToPath(file, path))
        return FileFailed("upload", "the name '" + file + "' does not fit the locale's encoding");
    std::string deviceName;
    if (CLongProtocol::FamilyOf(memory) == CLongProtocol::Family::BlockBootloader &&
        !CLongProtocol::DeviceName(path, CLongProtocol::kMaxHeaderName, deviceName))
        return NameRefused("upload", path, CLongProtocol::kMaxHeaderName);

    m_session.Note("upload into \"" + m_options.memory + "\" from " + file + ", " +
                   std::to_string(size) + " bytes");
    const Clock::time_point start = Clock::now();
    // The bootloaders report their percentages; for an E-memory they come from the bytes sent.
    const bool reports = CLongProtocol::FamilyOf(memory) != CLongProtocol::Family::EMemory;
    m_session.BeginTransfer("upload", DeviceSession::Direction::Out, reports ? 0 : size);
    const InterfaceParams& params = m_session.Params();
    const int result =
        m_session.Protocol().upload(memory, path, params.orderTimeout, params.writeTimeout);
    m_session.EndTransfer(result == UPLOAD_OK && !m_session.OpenFailed());
    m_session.Note("upload result " + std::to_string(result));

    if (m_session.OpenFailed())
        return PortFailed(m_session);
    if (result != UPLOAD_OK && m_session.PortLost())
        return PortLost("upload");
    if (result != UPLOAD_OK)
        return TransferFailed("upload", UploadResultMessage(result), UploadResultMeaning(result));
    Info(m_options, UploadResultMessage(result).ToStdString() + ": " + file + " sent into \"" +
                        m_options.memory + "\" (" + FormatBytes(static_cast<double>(size)) + " in " +
                        Seconds(start) + ")");
    return EXIT_OK;
}

int Run::DownloadOne(const wxString& memory, const wxString& folder, const wxString& name,
                     const std::string& what, bool announce)
{
    // Found out before the device is woken for nothing; the protocol checks them again.
    const wxString path = folder.empty() ? name : folder + "/" + name;
    const std::string target = PathBytes(path);
    const std::string dir = folder.empty() ? std::string(".") : PathBytes(folder);
    struct stat status;
    if (::stat(dir.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return FileFailed(what, "there is no folder '" + dir + "'");
    if (::stat(target.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return FileFailed(what, "'" + target + "' is a folder");
    std::string deviceName;
    if (memory == kDataMemory &&
        !CLongProtocol::DeviceName(path, CLongProtocol::kMaxRequestName, deviceName))
        return NameRefused(what, path, CLongProtocol::kMaxRequestName);

    m_session.Note(what + " from \"" + Bytes(memory) + "\" into " + target);
    const Clock::time_point start = Clock::now();
    m_session.BeginTransfer(what, DeviceSession::Direction::In, 0);
    const InterfaceParams& params = m_session.Params();
    const int result =
        m_session.Protocol().download(memory, path, params.orderTimeout, params.readTimeout);
    m_session.EndTransfer(result == DOWNLOAD_OK && !m_session.OpenFailed());
    m_session.Note(what + " result " + std::to_string(result));

    if (m_session.OpenFailed())
        return PortFailed(m_session);
    if (result != DOWNLOAD_OK && m_session.PortLost())
        return PortLost(what);
    // A data file always begins with its header records: nothing at all means the device has no
    // file of that name (or did not answer), not an empty file.
    if (result == DOWNLOAD_DATA_ERROR && memory == kDataMemory &&
        m_session.Protocol().BytesReceived() == 0)
    {
        Error(what + " failed: nothing received");
        std::fprintf(stderr, "  The device sent no record for '%s': it holds no such file, or it "
                             "does not answer.\n",
                     deviceName.c_str());
        return EXIT_TRANSFER_FAILED;
    }
    if (result != DOWNLOAD_OK)
        return TransferFailed(what, DownloadResultMessage(result), DownloadResultMeaning(result));
    const std::uint64_t size = ::stat(target.c_str(), &status) == 0
                                   ? static_cast<std::uint64_t>(status.st_size)
                                   : 0;
    if (announce)
        std::printf("%s\n", target.c_str());
    Info(m_options, DownloadResultMessage(result).ToStdString() + ": " + target + " (" +
                        FormatBytes(static_cast<double>(size)) + " in " + Seconds(start) + ")");
    return EXIT_OK;
}

int Run::Download()
{
    wxString path, folder, name;
    if (!ToPath(m_options.operands[0], path))
        return FileFailed("download", "the name '" + m_options.operands[0] +
                                          "' does not fit the locale's encoding");
    SplitPath(path, folder, name);
    if (name.empty())
        return FileFailed("download", "'" + m_options.operands[0] + "' is a folder");
    return DownloadOne(wxString(m_options.memory), folder, name, "download", false);
}

bool Run::FetchList(wxArrayString& names, int& status)
{
    m_session.Note("file list");
    m_session.BeginTransfer("list", DeviceSession::Direction::In, 0);
    const InterfaceParams& params = m_session.Params();
    wxArrayString listed;
    const int result =
        m_session.Protocol().PobierzListePlikow(listed, params.orderTimeout, params.readTimeout);
    m_session.EndTransfer(false);
    m_session.Note("file list result " + std::to_string(result) + ", " +
                   std::to_string(listed.size()) + " entries");
    if (m_session.OpenFailed())
    {
        status = PortFailed(m_session);
        return false;
    }
    if (result != 0)
    {
        status = m_session.PortLost()
                     ? PortLost("list")
                     : TransferFailed("list", DownloadResultMessage(result),
                                      "The file list did not arrive whole: the device sent "
                                      "something that is no list entry, or too many.");
        return false;
    }
    // Not an error (a device with no files is silent too), but never to be taken for one.
    if (m_session.Protocol().BytesReceived() == 0)
        std::fprintf(stderr, "mirolan-cli: %s (is the device on, on this port, in the right "
                             "mode?)\n",
                     CWatekRoboczy::kNothingListed);
    size_t blanks = 0;
    for (const wxString& name : listed)
    {
        // A blank entry names no file that could be asked for.
        if (name.empty())
            ++blanks;
        else
            names.Add(name);
    }
    if (blanks > 0)
        Info(m_options, "The device listed " + std::to_string(blanks) +
                            " blank entr" + (blanks == 1 ? "y" : "ies") + "; left out.");
    if (names.empty() && m_session.Protocol().BytesReceived() > 0)
        Info(m_options, "The device listed no files.");
    status = EXIT_OK;
    return true;
}

int Run::List()
{
    wxArrayString names;
    int status = EXIT_OK;
    if (!FetchList(names, status))
        return status;
    for (const wxString& name : names)
        std::printf("%s\n", Bytes(name).c_str());
    return EXIT_OK;
}

int Run::Fetch()
{
    const std::string dir = m_options.dir;
    struct stat status;
    if (::stat(dir.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return FileFailed("fetch", "there is no folder '" + dir + "'");
    wxString folder;
    if (!ToPath(dir, folder))
        return FileFailed("fetch", "the name '" + dir + "' does not fit the locale's encoding");

    wxArrayString names;
    if (m_options.operands.empty())
    {
        int listStatus = EXIT_OK;
        if (!FetchList(names, listStatus))
            return listStatus;
    }
    else
    {
        for (const std::string& name : m_options.operands)
            names.Add(CLongProtocol::FromBytes(name.data(), name.size()));
    }

    int worst = EXIT_OK;
    size_t failed = 0;
    for (const wxString& name : names)
    {
        const int result = DownloadOne(kDataMemory, folder, SavedName(name), Bytes(name), true);
        // Without the port nothing more can come.
        if (result == EXIT_PORT_UNAVAILABLE)
            return result;
        if (result != EXIT_OK)
        {
            worst = result;
            ++failed;
        }
    }
    if (failed > 0)
        Error(std::to_string(failed) + " of " + std::to_string(names.size()) +
              " files not fetched");
    return worst;
}

} // namespace

int RunCommand(const CliOptions& options)
{
    if (options.command == CliCommand::Ports)
        return ListPorts(options.json);

    std::vector<std::string> notes;
    const InterfaceParams params = EffectiveInterfaceParams(options.line, notes);
    for (const std::string& note : notes)
        Info(options, "mirolan-cli: note: " + note);

    std::FILE* trace = nullptr;
    if (!options.tracePath.empty())
    {
        trace = std::fopen(options.tracePath.c_str(), "we");
        if (!trace)
            return FileFailed(CommandName(options.command),
                              "cannot write the trace file '" + options.tracePath +
                                  "': " + std::strerror(errno));
    }
    Run run(options, params, trace);
    switch (options.command)
    {
    case CliCommand::Upload:
        return run.Upload();
    case CliCommand::Download:
        return run.Download();
    case CliCommand::List:
        return run.List();
    case CliCommand::Fetch:
        return run.Fetch();
    default:
        break;
    }
    return EXIT_USAGE;
}
