#include "config/UserConfigFile.h"

#include <wx/log.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

namespace
{
const wxString kAppName = "Mirolan Loader";

// The notes about settings files, shared by every thread that reads settings.
class Notes
{
public:
    // Keeps text as the note for path, unless path had one this run.
    void Add(const wxString& path, const wxString& text)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_noted.insert(path.ToStdString(wxConvFile)).second)
            m_pending = m_pending.empty() ? text : m_pending + "; " + text;
    }
    wxString Take()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        wxString text;
        text.swap(m_pending);
        return text;
    }

private:
    std::mutex m_mutex;
    std::set<std::string> m_noted;
    wxString m_pending;
};

Notes& TheNotes()
{
    static Notes notes;
    return notes;
}

std::string Narrow(const wxString& path)
{
    return std::string(path.mb_str(wxConvFile));
}

// Why the file at path cannot be read as settings, or empty text when it can (or is not there,
// which is no trouble: nothing is saved yet).
wxString ReadProblem(const wxString& path)
{
    const std::string file = Narrow(path);
    struct stat status;
    if (::stat(file.c_str(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? wxString() : wxString(std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return "it is no regular file";
    if (static_cast<std::uint64_t>(status.st_size) > kMaxUserConfigBytes)
        return "it is over 1 MiB";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    return wxString();
}

// The settings store on the file: the folder made when a change is written, the toolkit's
// messages about the file kept quiet, and trouble said once as a note.
class UserConfigFile : public wxFileConfig
{
public:
    // usable: the file may be read and written (it is there and fit, or not there yet).
    UserConfigFile(const wxString& path, bool usable)
        : wxFileConfig(kAppName, wxString(), usable ? path : wxString(), wxString(),
                       usable ? wxCONFIG_USE_LOCAL_FILE : 0),
          m_path(path), m_usable(usable)
    {
        // Saved only by Flush here: the toolkit's own saving on destruction would talk.
        DisableAutoSave();
    }
    ~UserConfigFile() override { Flush(); }

    bool Flush(bool currentOnly = false) override
    {
        if (!m_changed)
            return true;
        // A file that was not read keeps what it holds: the changes last for this run.
        if (!m_usable)
            return false;
        std::error_code error;
        std::filesystem::create_directories(
            std::filesystem::path(Narrow(m_path)).parent_path(), error);
        bool saved = false;
        errno = 0;
        {
            const wxLogNull quiet;
            saved = !error && wxFileConfig::Flush(currentOnly);
        }
        if (!saved)
        {
            const wxString why = error   ? wxString(error.message())
                                 : errno ? wxString(std::strerror(errno))
                                         : wxString("the toolkit could not save it");
            TheNotes().Add(m_path, "the settings file " + m_path + " cannot be written (" + why +
                                       "): changed settings last until the program ends");
            return false;
        }
        m_changed = false;
        return true;
    }

    bool RenameEntry(const wxString& oldName, const wxString& newName) override
    {
        return Changed(wxFileConfig::RenameEntry(oldName, newName));
    }
    bool RenameGroup(const wxString& oldName, const wxString& newName) override
    {
        return Changed(wxFileConfig::RenameGroup(oldName, newName));
    }
    bool DeleteEntry(const wxString& key, bool groupIfEmptyAlso = true) override
    {
        return Changed(wxFileConfig::DeleteEntry(key, groupIfEmptyAlso));
    }
    bool DeleteGroup(const wxString& key) override { return Changed(wxFileConfig::DeleteGroup(key)); }
    bool DeleteAll() override { return Changed(wxFileConfig::DeleteAll()); }

protected:
    bool DoWriteString(const wxString& key, const wxString& value) override
    {
        return Changed(wxFileConfig::DoWriteString(key, value));
    }
    bool DoWriteLong(const wxString& key, long value) override
    {
        return Changed(wxFileConfig::DoWriteLong(key, value));
    }
#if wxUSE_BASE64
    bool DoWriteBinary(const wxString& key, const wxMemoryBuffer& buffer) override
    {
        return Changed(wxFileConfig::DoWriteBinary(key, buffer));
    }
#endif

private:
    bool Changed(bool done)
    {
        m_changed = m_changed || done;
        return done;
    }

    wxString m_path;
    bool m_usable;
    bool m_changed = false;
};
} // namespace

wxString UserConfigFilePath()
{
    // The XDG layout, worked out here rather than through the toolkit's shared paths object:
    // the worker thread reads the port settings too.
    wxString folder;
    if (!wxGetEnv("XDG_CONFIG_HOME", &folder) || folder.empty())
        folder = wxGetHomeDir() + "/.config";
    return folder + "/" + kAppName + ".conf";
}

std::unique_ptr<wxFileConfig> OpenUserConfigFile()
{
    const wxString file = UserConfigFilePath();
    const wxString problem = ReadProblem(file);
    if (!problem.empty())
        TheNotes().Add(file, "the settings file " + file + " is not read (" + problem +
                                 "): the defaults apply, and it is left as it is");
    std::unique_ptr<UserConfigFile> config;
    {
        // A line the toolkit cannot make out would be one message each.
        const wxLogNull quiet;
        config = std::make_unique<UserConfigFile>(file, problem.empty());
    }
    // Folder and device names are plain text: "dl$HOME" is a folder of that name.
    config->SetExpandEnvVars(false);
    return config;
}

std::string SettingsFileKeyText(const std::string& key)
{
    return "settings file " + Narrow(UserConfigFilePath()) + ", key " + key;
}

wxString ReadUserSetting(const wxString& key)
{
    wxString value;
    OpenUserConfigFile()->Read(key, &value);
    return value;
}

wxString TakeUserConfigNote()
{
    return TheNotes().Take();
}
