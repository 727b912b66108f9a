#pragma once

#include "files/TemporaryFile.h"
#include "files/UniqueFd.h"

#include <wx/string.h>

#include <cstddef>
#include <memory>
#include <string>

// The file a download goes into. The bytes go into a private temporary next to the file that will
// be replaced, which takes that file's place only on Commit: a failed or cut-off download leaves
// the old file as it was. The temporary has no name where the file system allows it, so that
// not even SIGKILL leaves anything behind; on Commit it gets a fresh hidden name
// (".NAME.part-XXXXXX") and is renamed onto the target. Elsewhere it has that name from the start.
class DownloadTarget
{
public:
    // how: tests ask for the named temporary that is otherwise only the fallback.
    explicit DownloadTarget(TemporaryName how = TemporaryName::NoneWherePossible) : m_how(how) {}
    // An uncommitted download is discarded.
    ~DownloadTarget();
    DownloadTarget(const DownloadTarget&) = delete;
    DownloadTarget& operator=(const DownloadTarget&) = delete;

    // path is converted to bytes with wxConvFile. For a symbolic link (or a chain of them, also a
    // dangling one) the file it points to is the one replaced. False, with nothing created, when
    // the name is empty or cannot be converted, the folder is missing or cannot be written into,
    // or the target exists and is not a regular file. The target is not touched.
    // A path that reaches a file without a name (/proc/self/fd/N of an unnamed temporary: no one
    // else can see it) is written in place from its start; without a commit it is left empty.
    bool Open(const wxString& path);
    // The same with the path's bytes as they are on disk. wxConvFile reads a byte that is not
    // UTF-8 as Latin-1 and writes UTF-8 back, so such a name does not survive a wxString:
    // callers that have the bytes pass them here.
    bool OpenBytes(const std::string& path);
    // False on a write error (disk full, file too large); the download then cannot be committed.
    bool Write(const char* data, size_t count);
    // Syncs the temporary, gives it the target's mode (an existing target keeps its mode and,
    // where the process may set them, its owner and group; a new one gets 0666 & ~umask) and
    // renames it onto the final file. False when anything failed: the target is then exactly as
    // it was and no temporary is left.
    bool Commit();
    // Removes the temporary; the target is untouched. Safe to call more than once.
    void Discard();
    bool IsOpen() const { return static_cast<bool>(m_fd); }

    // The file that Commit replaces or creates (the end of any chain of links, its folder made
    // absolute), and the temporary's name; empty when not open, or while the temporary has none.
    const std::string& FinalPath() const { return m_final; }
    const std::string& TempPath() const { return m_temp; }

private:
    bool OpenInPlace(const std::string& path);
    bool Flush();
    // Gives the unnamed temporary its hidden name and renames it onto the target.
    bool PutUnnamedInPlace();
    void Reset();

    TemporaryName m_how;
    files::UniqueFd m_fd;
    bool m_inPlace = false;
    std::string m_final;
    std::string m_temp;
    int m_slot = -1;
    std::unique_ptr<char[]> m_buffer;
    size_t m_used = 0;
    bool m_failed = false;
};
