#pragma once

#include <wx/string.h>

#include <memory>
#include <string>

// A download goes into a private folder next to its target and takes the target's place only
// once it is complete, so a failed or cut-off download leaves an existing file as it was. The
// staged file has the target's name: the data memory is asked for the file by that name.
class StagedFile
{
public:
    // folder and name of the target; folder is used as given (empty for the current one). Null,
    // with the reason in error, when the folder is missing or cannot be written into, or the
    // target is a folder.
    static std::unique_ptr<StagedFile> Create(const wxString& folder, const wxString& name,
                                              std::string& error);
    // Removes the private folder and whatever is still in it.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Where the download writes.
    const wxString& Path() const { return m_path; }
    // The path of the target.
    const wxString& Target() const { return m_target; }
    // Moves the downloaded file onto the target; false, with the reason, when that fails.
    bool Commit(std::string& error);

private:
    StagedFile() = default;

    wxString m_dir;
    wxString m_path;
    wxString m_target;
};

// Removes any staging folder left by a run that a signal ends, then ends as the signal would.
void RemoveStagingOnSignals();
