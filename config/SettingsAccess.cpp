#include "config/SettingsAccess.h"

namespace
{
SettingsAccess* g_registered = nullptr;
} // namespace

SettingsRegistration::SettingsRegistration(SettingsAccess& access) : m_previous(g_registered)
{
    g_registered = &access;
}

SettingsRegistration::~SettingsRegistration()
{
    g_registered = m_previous;
}

wxString GetSetting(const wxString& key)
{
    return g_registered ? g_registered->GetParam(key) : wxString();
}

void SetSetting(const wxString& key, const wxString& value)
{
    if (g_registered)
        g_registered->SetParam(key, value);
}
