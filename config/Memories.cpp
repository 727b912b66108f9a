#include "config/Memories.h"

#include <cctype>

const MemoryEntry kMemories[kMemoryCount] = {
    {"Bootloader K, M, R series", "kmr-boot", MemoryFamily::LineBootloader},
    {"Bootloader QL series", "ql-boot", MemoryFamily::BlockBootloader},
    {"Data QL series", "data", MemoryFamily::DataMemory},
    {"E1", "e1", MemoryFamily::EMemory},
    {"E2", "e2", MemoryFamily::EMemory},
    {"E3", "e3", MemoryFamily::EMemory},
    {"E4", "e4", MemoryFamily::EMemory},
};

namespace
{
bool SameNoCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}
} // namespace

const MemoryEntry* FindMemory(const std::string& given)
{
    for (const MemoryEntry& entry : kMemories)
        if (SameNoCase(given, entry.label) || SameNoCase(given, entry.shortName))
            return &entry;
    return nullptr;
}

MemoryFamily FamilyOfLabel(const std::string& label)
{
    if (!label.empty() && label[0] == 'E')
        return MemoryFamily::EMemory;
    for (const MemoryEntry& entry : kMemories)
        if (label == entry.label)
            return entry.family;
    return MemoryFamily::None;
}
