#pragma once

#include "link/ctb/UniqueFd.h"

#include <string>

// A file of this process alone (mode 0600) in $TMPDIR, or /tmp: an image read from standard
// input, a download bound for standard output, a read-back. Removed when it goes, and when a
// stop signal ends the process (see RemovedOnStop).
class PrivateTempFile
{
public:
    PrivateTempFile() = default;
    ~PrivateTempFile() { Remove(); }
    PrivateTempFile(const PrivateTempFile&) = delete;
    PrivateTempFile& operator=(const PrivateTempFile&) = delete;

    // Creates "NAME-XXXXXX" there, open for reading and writing; false with errno set when it
    // cannot be made.
    bool Create(const char* name);
    const std::string& Path() const { return m_path; }
    int Fd() const { return m_fd.get(); }
    // Closes and removes it; safe to call more than once.
    void Remove();

private:
    ctb::UniqueFd m_fd;
    std::string m_path;
    int m_slot = -1;
};
