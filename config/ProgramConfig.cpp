#include "config/ProgramConfig.h"

#include "config/UserConfigFile.h"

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
