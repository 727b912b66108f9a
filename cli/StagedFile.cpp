/*
 * Creates a private folder inside the target's folder, lets the download write there, and renames
 * the result onto the target in Commit. The destructor clears the folder away, whether or not
 * Commit was called. The two paths are also kept in global buffers for the signal handler; there
 * is one pair for the process, so only one StagedFile may exist at a time.
 */
#include "cli/StagedFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace
{
// What a signal handler removes: plain buffers, since it may do nothing else.
char g_stagedFile[4096];
char g_stagedDir[4096];

// The file goes first, because rmdir removes only an empty folder. Restoring the default action
// and raising the signal again lets the parent process see that the signal ended the run.
void RemoveStaged(int signal)
{
    if (g_stagedFile[0])
        ::unlink(g_stagedFile);
    if (g_stagedDir[0])
        ::rmdir(g_stagedDir);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Needs room for the closing zero, so 4095 bytes is the longest path accepted.
bool Remember(char (&slot)[4096], const std::string& path)
{
    if (path.size() >= sizeof slot)
        return false;
    std::memcpy(slot, path.c_str(), path.size() + 1);
    return true;
}

// Empty when the name has no form in the file system's encoding; Create reports that as an error.
std::string OnDisk(const wxString& path)
{
    const wxScopedCharBuffer bytes = path.mb_str(wxConvFile);
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
}
} // namespace

void RemoveStagingOnSignals()
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, RemoveStaged);
}

std::unique_ptr<StagedFile> StagedFile::Create(const wxString& folder, const wxString& name,
                                               std::string& error)
{
    const wxString target = folder.empty() ? name : folder + "/" + name;
    const std::string dir = folder.empty() ? std::string(".") : OnDisk(folder);
    const std::string file = OnDisk(target);
    if (dir.empty() || file.empty())
    {
        error = "'" + target.ToStdString() + "' cannot be written as a file name here";
        return nullptr;
    }
    struct stat status;
    if (::stat(dir.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    {
        error = "there is no folder '" + dir + "'";
        return nullptr;
    }
    if (::stat(file.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
    {
        error = "'" + file + "' is a folder";
        return nullptr;
    }
    std::string pattern = dir + "/.mirolan-cli-XXXXXX";
    if (!::mkdtemp(pattern.data()))
    {
        error = "cannot write into the folder '" + dir + "': " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<StagedFile> staged(new StagedFile);
    staged->m_dir = wxString(pattern.c_str(), wxConvFile);
    staged->m_path = staged->m_dir + "/" + name;
    staged->m_target = target;
    // On failure the return destroys staged, which removes the folder just made and empties both
    // buffers.
    if (!Remember(g_stagedDir, pattern) || !Remember(g_stagedFile, OnDisk(staged->m_path)))
    {
        error = "the path '" + file + "' is too long";
        return nullptr;
    }
    return staged;
}

StagedFile::~StagedFile()
{
    ::unlink(OnDisk(m_path).c_str());
    ::rmdir(OnDisk(m_dir).c_str());
    // Emptied only after the removal, so that a signal in between still finds the paths.
    g_stagedFile[0] = '\0';
    g_stagedDir[0] = '\0';
}

bool StagedFile::Commit(std::string& error)
{
    const std::string target = OnDisk(m_target);
    // Both paths lie under the same folder, so the rename replaces an existing target in one step.
    // The destructor then finds only the empty folder to remove.
    if (::rename(OnDisk(m_path).c_str(), target.c_str()) != 0)
    {
        error = "cannot write '" + target + "': " + std::strerror(errno);
        return false;
    }
    return true;
}
