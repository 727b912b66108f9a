/*
 * Gives the program its settings as text, kept in the per-user configuration file. LoadConfig
 * fills in missing keys from kKeys, and GetParam and SetParam then read and change single values.
 */
#include "config/ProgramConfig.h"

#include "config/UserConfigFile.h"

// An entry missing from the 13 would leave null pointers that LoadConfig passes on. Blanks belong
// to a value: the baud rate is stored 8 characters wide.
const CProgramConfig::Key CProgramConfig::kKeys[13] = {
    {"/Settings/Memory", "Bootloader K, M, R series"},
    {"/Settings/OrderTimeout", "1000"},
    {"/Settings/WriteTimeout", "15000"},
    {"/Settings/ReadTimeout", "2000"},
    {"/Settings/Port", "COM1"},
    {"/Settings/Baudrate", "    9600"},
    {"/Settings/Databits", "8"},
    {"/Settings/Parity", "None"},
    {"/Settings/Stopbit", "1"},
    {"/Settings/RTS_CTS", "0"},
    {"/Settings/Xon_Xoff", "0"},
    {"/Settings/FileFolder", "."},
    {"/Settings/ListFolder", "."},
};

CProgramConfig::CProgramConfig() : regConfig(OpenUserConfigFile()) {}

CProgramConfig::~CProgramConfig()
{
    regConfig->Flush();
}

wxString CProgramConfig::GetParam(const wxString& key)
{
    // Stays empty when the key is missing, so a caller cannot tell that from an empty value.
    wxString value;
    regConfig->Read(key, &value);
    return value;
}

void CProgramConfig::SetParam(const wxString& key, const wxString& value)
{
    // On the disk at once, as a registry would have it: a program that is killed loses nothing.
    regConfig->Write(key, value);
    regConfig->Flush();
}

void CProgramConfig::LoadConfig()
{
    for (const Key& key : kKeys)
    {
        if (!regConfig->HasEntry(key.path))
            regConfig->Write(key.path, wxString(key.defaultValue));
    }
    // One save after the loop serves all the defaults.
    regConfig->Flush();
}
