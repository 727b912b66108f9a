/*
 * Makes uniquely named folders for two scope-bound holders, one of which also points the home
 * variables at its folder.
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
    // mkdtemp replaces the X characters in place, so pattern is the real path afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}
} // namespace

TempDir::TempDir() : m_path(MakeTempDir()) {}

TempDir::~TempDir()
{
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

TempHome::TempHome()
    : m_path(MakeTempDir()),
      m_env(EnvValues{{"HOME", m_path}, {"XDG_CONFIG_HOME", m_path + "/config"}})
{
}

TempHome::~TempHome()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
