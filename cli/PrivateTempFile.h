#pragma once

#include "link/ctb/UniqueFd.h"
#include "protocol/RemovedOnStop.h"

#include <string>

// A file of this process alone (mode 0600) in $TMPDIR, or /tmp: an image read from standard
// input, a download bound for standard output, a read-back. Without a name where the file system
// allows it, so that nothing is left however the process ends; elsewhere named, removed when it
// goes and when a stop signal ends the process (see RemovedOnStop).
class PrivateTempFile
{
public:
    PrivateTempFile() = default;
    ~PrivateTempFile() { Remove(); }
    PrivateTempFile(const PrivateTempFile&) = delete;
    PrivateTempFile& operator=(const PrivateTempFile&) = delete;

    // Creates it, open for reading and writing; a named one is "NAME-XXXXXX". how: tests ask for
    // the named one that is otherwise only the fallback. False with errno set when it cannot be
    // made.
    bool Create(const char* name, TemporaryName how = TemporaryName::NoneWherePossible);
    // A path that opens it: its name, or /proc/self/fd/N for one without. Empty when none is made.
    const std::string& Path() const { return m_path; }
    int Fd() const { return m_fd.get(); }
    // Closes and removes it; safe to call more than once.
    void Remove();

private:
    ctb::UniqueFd m_fd;
    std::string m_path;
    bool m_named = false;
    int m_slot = -1;
};
