#include "config/UserConfigFile.h"

#include <wx/filename.h>
#include <wx/utils.h>

namespace
{
const wxString kAppName = "Mirolan Loader";
}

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
    wxFileName::Mkdir(wxFileName(file).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    auto config = std::make_unique<wxFileConfig>(kAppName, wxString(), file, wxString(),
                                                 wxCONFIG_USE_LOCAL_FILE);
    // Folder and device names are plain text: "dl$HOME" is a folder of that name.
    config->SetExpandEnvVars(false);
    return config;
}

wxString ReadUserSetting(const wxString& key)
{
    wxString value;
    OpenUserConfigFile()->Read(key, &value);
    return value;
}
