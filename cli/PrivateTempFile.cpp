#include "cli/PrivateTempFile.h"

#include <unistd.h>

#include <cstdlib>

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
