#pragma once

#include <wx/string.h>

// The one settings store of the running program, as the windows reach it: the application
// registers it at start-up and withdraws it at the end, so that nothing below the application
// needs to know the application. GUI thread only.
class SettingsAccess
{
public:
    virtual ~SettingsAccess() = default;
    // The stored text of key, or empty text when it is missing.
    virtual wxString GetParam(const wxString& key) = 0;
    virtual void SetParam(const wxString& key, const wxString& value) = 0;
};

// While it lives, access is the registered store; the one registered before comes back after.
class SettingsRegistration
{
public:
    explicit SettingsRegistration(SettingsAccess& access);
    ~SettingsRegistration();
    SettingsRegistration(const SettingsRegistration&) = delete;
    SettingsRegistration& operator=(const SettingsRegistration&) = delete;

private:
    SettingsAccess* m_previous;
};

// The registered store's text for key; empty text when none is registered.
wxString GetSetting(const wxString& key);
// Written into the registered store; with none registered nothing happens.
void SetSetting(const wxString& key, const wxString& value);
