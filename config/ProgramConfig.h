#pragma once

#include "config/SettingKeys.h"

#include <wx/fileconf.h>
#include <wx/object.h>

#include <memory>

// The persistent settings: text values under "/Settings/...", every missing one given its default.
class CProgramConfig : public wxObject
{
public:
    using Key = SettingKey;
    // The keys in the order LoadConfig visits them, with their defaults.
    static constexpr const Key (&kKeys)[kSettingKeyCount] = kSettingKeys;

    CProgramConfig();
    ~CProgramConfig() override;

    wxString GetParam(const wxString& key);
    void SetParam(const wxString& key, const wxString& value);
    // Writes the default of every key that does not exist; existing values, empty ones too, stay.
    void LoadConfig();

private:
    std::unique_ptr<wxFileConfig> regConfig;
};
