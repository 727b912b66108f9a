#include "config/SettingKeys.h"

#include <cstring>

const char* DefaultOfSetting(const char* path)
{
    for (const SettingKey& entry : kSettingKeys)
        if (std::strcmp(entry.path, path) == 0)
            return entry.defaultValue;
    return "";
}
