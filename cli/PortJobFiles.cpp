// The data memory's files on one port: the list, the names left out of it, and fetch.
#include "cli/PortJob.h"

#include "files/FileNames.h"
#include "protocol/DeviceText.h"
#include "protocol/ListedNames.h"
#include "protocol/LongProtocol.h"
#include "protocol/ResultCodes.h"
#include "transfer/ResultMessages.h"
#include "transfer/Transfer.h"
#include "transfer/Words.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool PortJob::FetchList(wxArrayString& names, int& status)
{
    m_session.Note("file list");
    m_session.BeginTransfer("list", DeviceSession::Direction::In, 0);
    const InterfaceParams& params = m_session.Params();
    wxArrayString listed;
    const TransferOutcome outcome =
        m_session.Core().ListFiles(listed, params.orderTimeout, params.readTimeout);
    m_session.EndTransfer(false);
    m_session.Note("file list result " + std::to_string(outcome.result) + ", " +
                   std::to_string(listed.size()) + " entries");
    m_listedNothing = outcome.end == TransferEnd::NothingSent;
    if (outcome.result != 0 || outcome.end == TransferEnd::Unavailable)
    {
        status = Said("list", outcome);
        return false;
    }
    // Not an error (a device with no files is silent too), but never to be taken for one.
    if (m_listedNothing)
        m_out.Error(std::string(kNothingListed) +
                    " (is the device on, on this port, in the right mode?)");
    LeftOut(m_session.Protocol().RefusedNames());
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
        m_out.Info("The device listed " + std::to_string(blanks) + " blank entr" +
                   (blanks == 1 ? "y" : "ies") + "; left out.");
    if (names.empty() && !m_listedNothing)
        m_out.Info("The device listed no files.");
    status = EXIT_OK;
    return true;
}

void PortJob::LeftOut(const LeftOutNames& names)
{
    // Shown however quiet: the device holds a file that is not fetched.
    for (const RefusedName& refused : names.first)
    {
        m_out.Error(LeftOutText(refused).ToStdString());
        FileOutcome file;
        file.name = CLongProtocol::ToBytes(refused.name);
        file.result = FileOutcome::Result::Refused;
        file.error = refused.reason.ToStdString();
        m_outcome.files.push_back(file);
    }
    if (names.count > names.first.size())
        m_out.Error(LeftOutMoreText(names.count - names.first.size()).ToStdString());
}

int PortJob::List()
{
    wxArrayString names;
    int status = EXIT_OK;
    if (!FetchList(names, status))
        return status;
    for (const wxString& name : names)
    {
        m_names.push_back(CLongProtocol::ToBytes(name));
        if (!m_plan.options.json)
            m_out.Board().Result(ShownDeviceText(m_names.back()));
    }
    return EXIT_OK;
}

int PortJob::Fetch()
{
    const std::string& dir = m_port.dir;
    // A run on several ports gives each its own folder in DIR; one made for nothing goes again
    // (rmdir leaves a folder that got anything).
    const bool made = m_plan.several && ::mkdir(dir.c_str(), 0777) == 0;
    if (m_plan.several && !made && errno != EEXIST)
        return FileFailed("fetch", "cannot make the folder '" + EscapePath(dir) +
                                       "': " + std::strerror(errno));
    const int status = FetchInto(dir);
    if (made)
        ::rmdir(dir.c_str());
    return status;
}

int PortJob::FetchInto(const std::string& dir)
{
    if (!IsFolder(dir))
        return FileFailed("fetch", "there is no folder '" + EscapePath(dir) + "'");
    wxString folder;
    if (!ToPath(dir, folder))
        return FileFailed("fetch", "the name '" + EscapePath(dir) +
                                       "' does not fit the locale's encoding");

    wxArrayString names;
    if (m_plan.options.operands.empty())
    {
        int listStatus = EXIT_OK;
        if (!FetchList(names, listStatus))
            return listStatus;
        // Whoever asked for every file and got none from a device that is off, on another port
        // or in another mode must not take that for success.
        if (m_listedNothing)
        {
            m_outcome.error = kNothingListed;
            return EXIT_TRANSFER_FAILED;
        }
    }
    else
    {
        ListedNames asked;
        for (const std::string& name : m_plan.options.operands)
            asked.AddAsked(CLongProtocol::FromBytes(name.data(), name.size()));
        asked.MoveTakenInto(names);
        LeftOut(asked.Refused());
    }

    int worst = EXIT_OK;
    size_t failed = 0;
    for (const wxString& name : names)
    {
        FileOutcome file;
        file.name = CLongProtocol::ToBytes(name);
        const std::string shown = ShownDeviceText(file.name);
        const wxString saved = SavedFileName(name);
        if (m_plan.options.noClobber)
        {
            const std::string existing = PathBytes(folder + "/" + saved);
            struct stat there;
            // Whatever is there (a link too) stays: the user has it already.
            if (::lstat(existing.c_str(), &there) == 0)
            {
                file.path = existing;
                file.result = FileOutcome::Result::Kept;
                file.bytes = S_ISREG(there.st_mode) ? static_cast<std::uint64_t>(there.st_size) : 0;
                m_outcome.files.push_back(file);
                m_out.Info("Kept: " + EscapePath(existing) + " (it exists; not fetched)");
                continue;
            }
        }
        const Clock::time_point start = Clock::now();
        const Downloaded done = DownloadOne(wxString(kDataMemory), folder, saved, shown, shown);
        file.path = done.target;
        file.bytes = done.bytes;
        if (done.status == EXIT_OK)
        {
            file.result = FileOutcome::Result::Fetched;
            m_outcome.bytes += done.bytes;
            if (!m_plan.options.json)
                m_out.Board().Result(EscapePath(done.target));
            m_out.Info(DownloadResultMessage(DOWNLOAD_OK).ToStdString() + ": " +
                       EscapePath(done.target) + " (" + Size(done.bytes) + " in " +
                       Seconds(start) + ")");
        }
        else
        {
            file.error = m_outcome.error;
            worst = done.status;
            ++failed;
        }
        m_outcome.files.push_back(file);
        // Without the port nothing more can come.
        if (done.status == EXIT_PORT_UNAVAILABLE)
            return done.status;
    }
    if (failed > 0)
    {
        m_outcome.error =
            std::to_string(failed) + " of " + std::to_string(names.size()) + " files not fetched";
        m_out.Error(m_outcome.error);
    }
    return worst;
}
