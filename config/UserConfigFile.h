#pragma once

#include <wx/fileconf.h>

#include <memory>

// The per-user configuration file "$XDG_CONFIG_HOME/Mirolan Loader.conf" (default ~/.config).
// Everything that reads or writes settings opens it through here. Values read back exactly as
// written: nothing like "$HOME" is expanded, and a backslash stays a backslash.
std::unique_ptr<wxFileConfig> OpenUserConfigFile();

// The path of that file, whether it exists or not.
wxString UserConfigFilePath();

// Reads one entry of the file, or empty text when it is missing.
wxString ReadUserSetting(const wxString& key);
