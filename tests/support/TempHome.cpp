/*
 * Makes uniquely named temporary folders and, for TempHome, points HOME and XDG_CONFIG_HOME into
 * one while the object lives. The old values are saved before they are overwritten and put back on
 * destruction. The environment belongs to the whole process, so nested TempHome objects must end
 * in reverse order.
 */
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace
{
std::string MakeTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mirolan-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void Remember(const char* name, std::string& value, bool& had)
{
    const char* old = std::getenv(name);
    // Tells an unset variable from an empty one, so that Restore can unset it again.
    had = old != nullptr;
    if (had)
        value = old;
}

void Restore(const char* name, const std::string& value, bool had)
{
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}
} // namespace

TempDir::TempDir() : m_path(MakeTempDir()) {}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

TempHome::TempHome() : m_path(MakeTempDir())
{
    Remember("HOME", m_oldHome, m_hadHome);
    Remember("XDG_CONFIG_HOME", m_oldXdg, m_hadXdg);
    setenv("HOME", m_path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_path + "/config").c_str(), 1);
}

TempHome::~TempHome()
{
    Restore("HOME", m_oldHome, m_hadHome);
    Restore("XDG_CONFIG_HOME", m_oldXdg, m_hadXdg);
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
