#include "cli/PrivateTempFile.h"

#include "protocol/RemovedOnStop.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>


bool PrivateTempFile::Create(const char* name)
{
    Remove();
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder && *folder ? folder : "/tmp";
    if (path.back() != '/')
        path += '/';
    path += name;
    path += "-XXXXXX";
    const StopSignalsHeld held;
    m_fd.reset(::mkostemp(path.data(), O_CLOEXEC));
    if (!m_fd)
        return false;
    m_path = path;
    m_slot = RemoveOnStop(path);
    return true;
}

void PrivateTempFile::Remove()
{
    m_fd.reset();
    // Removed before the handler lets go of it, so that a signal in between finds nothing left.
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    ForgetOnStop(m_slot);
    m_slot = -1;
    m_path.clear();
}
