#pragma once

#include <wx/fileconf.h>

#include <cstdint>
#include <memory>
#include <string>

// The per-user configuration file "$XDG_CONFIG_HOME/Mirolan Loader.conf" (default ~/.config).
// Everything that reads or writes settings opens it through here. Values read back exactly as
// written: nothing like "$HOME" is expanded, and a backslash stays a backslash.
//
// Reading creates nothing. A file that cannot be read, is no regular file or is larger than
// kMaxUserConfigBytes is not read: the defaults apply, and it is never written over, since what
// it holds is not known. Its folder is made only when something is written. The toolkit's own
// messages about the file are not shown; a file that cannot be read or written gets one note a
// run instead (TakeUserConfigNote).
std::unique_ptr<wxFileConfig> OpenUserConfigFile();

// Settings are a few hundred bytes: past this a file is no settings file.
inline constexpr std::uint64_t kMaxUserConfigBytes = 1u << 20;

// The path of that file, whether it exists or not.
wxString UserConfigFilePath();

// How a key of that file is named in messages: "settings file /home/u/.config/Mirolan Loader.conf,
// key /Settings/Port".
std::string SettingsFileKeyText(const std::string& key);

// Reads one entry of the file, or empty text when it is missing.
wxString ReadUserSetting(const wxString& key);

// Why the settings file could not be read or written, once a run for each file: the first call
// after the trouble gives the note, every other call empty text. For example
// "the settings file /home/u/.config/Mirolan Loader.conf is not read (it is over 1 MiB): the
// defaults apply, and it is left as it is".
wxString TakeUserConfigNote();
