#include "files/TemporaryFile.h"

#include "files/StopSignals.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

bool MakeTemporaryFile(const std::string& folder, std::string pattern, TemporaryName how,
                       TemporaryFile& made)
{
    made = TemporaryFile();
    if (how == TemporaryName::NoneWherePossible)
    {
        made.fd.reset(::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC,
                             0600));
        // It is opened again, or given its name, through /proc/self/fd: without that, a name.
        const std::string self = "/proc/self/fd/" + std::to_string(made.fd.get());
        if (made.fd && ::access(self.c_str(), F_OK) == 0)
        {
            // 0600 whatever the umask, as mkostemp makes it.
            ::fchmod(made.fd.get(), 0600);
            return true;
        }
        // Only a file system (or a kernel) without unnamed files calls for a name; any other
        // error would come again.
        if (!made.fd && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
        made.fd.reset();
    }
    const StopSignalsHeld held;
    made.fd.reset(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!made.fd)
        return false;
    made.path = pattern;
    made.slot = RemoveOnStop(pattern);
    return true;
}

bool PrivateTempFile::Create(const char* name, TemporaryName how)
{
    Remove();
    const char* tmpdir = std::getenv("TMPDIR");
    std::string folder = tmpdir && *tmpdir ? tmpdir : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    TemporaryFile made;
    if (!MakeTemporaryFile(folder, folder + name + "-XXXXXX", how, made))
        return false;
    m_fd = std::move(made.fd);
    m_named = !made.path.empty();
    m_path = m_named ? made.path : "/proc/self/fd/" + std::to_string(m_fd.get());
    m_slot = made.slot;
    return true;
}

void PrivateTempFile::Remove()
{
    m_fd.reset();
    // Removed before the handler lets go of it, so that a signal in between finds nothing left.
    if (m_named)
        ::unlink(m_path.c_str());
    ForgetOnStop(m_slot);
    m_slot = -1;
    m_path.clear();
    m_named = false;
}
