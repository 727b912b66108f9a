#pragma once

#include "link/ctb/DeviceNames.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A value for each name, or nothing: the variable is removed.
using EnvValues = std::map<std::string, std::optional<std::string>>;

// Environment variables set (or removed) for the life of this; the old values come back after.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value)
        : ScopedEnv(EnvValues{{name, value ? std::optional<std::string>(value) : std::nullopt}})
    {
    }
    explicit ScopedEnv(const EnvValues& values)
    {
        for (const auto& [name, value] : values)
        {
            const char* old = std::getenv(name.c_str());
            m_old.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            Set(name, value);
        }
    }
    ~ScopedEnv()
    {
        for (auto it = m_old.rbegin(); it != m_old.rend(); ++it)
            Set(it->first, it->second);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    static void Set(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_old;
};

// The variable that points COM port n at a device file.
inline std::string ComVariable(int n)
{
    return "MIROLAN_COM" + std::to_string(n);
}

// No variable for any COM port, whatever the caller's shell holds.
inline EnvValues NoComVariables()
{
    EnvValues values;
    for (int n = 1; n <= ctb::kPortCount; ++n)
        values[ComVariable(n)] = std::nullopt;
    return values;
}
