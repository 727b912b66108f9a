#pragma once

#include "files/UniqueFd.h"

#include <string>

// How a private temporary file is made.
enum class TemporaryName
{
    // Without a name where the file system allows it (O_TMPFILE): nothing of it is left however
    // the process ends, SIGKILL included. Elsewhere as Named.
    NoneWherePossible,
    // Under a name made from a mkostemp pattern, registered for removal on a stop signal.
    Named,
};

// A temporary file of this process alone (mode 0600), open for reading and writing.
struct TemporaryFile
{
    files::UniqueFd fd;
    std::string path; // its name; empty when it has none
    int slot = -1;    // its registration (RemoveOnStop), -1 for none
};

// Makes one in folder; pattern: the name a named one gets, in folder, ending in "XXXXXX". False
// with errno set when it cannot be made.
bool MakeTemporaryFile(const std::string& folder, std::string pattern, TemporaryName how,
                       TemporaryFile& made);

// A file of this process alone (mode 0600) in $TMPDIR, or /tmp: an image read from standard
// input, a download bound for standard output, a read-back. Without a name where the file system
// allows it; elsewhere named, removed when it goes and when a stop signal ends the process.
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
    files::UniqueFd m_fd;
    std::string m_path;
    bool m_named = false;
    int m_slot = -1;
};
