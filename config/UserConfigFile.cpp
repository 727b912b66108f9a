#include "config/UserConfigFile.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace
{
const wxString kAppName = "Mirolan Loader";
}

std::unique_ptr<wxFileConfig> OpenUserConfigFile()
{
    // The XDG layout must be chosen before the file name is worked out.
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    const wxString file = wxStandardPaths::Get().GetUserConfigDir() + "/" + kAppName + ".conf";
    wxFileName::Mkdir(wxFileName(file).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return std::make_unique<wxFileConfig>(kAppName, wxString(), file, wxString(),
                                          wxCONFIG_USE_LOCAL_FILE);
}

wxString ReadUserSetting(const wxString& key)
{
    wxString value;
    OpenUserConfigFile()->Read(key, &value);
    return value;
}
