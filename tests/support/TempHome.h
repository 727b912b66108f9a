#pragma once

#include "tests/support/ScopedEnv.h"

#include <wx/string.h>

#include <string>

// A temporary folder that stands in for the user's home and configuration folder, so that
// tests never touch the real settings. Removed with everything in it on destruction.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& Path() const { return m_path; }
    // The settings file the loader uses under this home.
    std::string ConfigFile() const { return m_path + "/config/Mirolan Loader.conf"; }

private:
    std::string m_path;
    ScopedEnv m_env;
};

// A fresh temporary folder, removed with its contents on destruction.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
