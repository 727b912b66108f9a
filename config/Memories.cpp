#include "config/Memories.h"

#include "config/NameSuggestions.h"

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

std::string MemorySuggestion(const std::string& given)
{
    std::vector<Candidate> candidates;
    for (const MemoryEntry& entry : kMemories)
        candidates.push_back({entry.label, entry.label});
    for (const MemoryEntry& entry : kMemories)
        candidates.push_back({entry.shortName, entry.label});
    return DidYouMean(given, candidates);
}

const std::vector<std::string>& MemoryNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> labels;
        for (const MemoryEntry& entry : kMemories)
            labels.push_back(entry.label);
        return labels;
    }();
    return names;
}

std::string CanonicalMemoryName(const std::string& given)
{
    const MemoryEntry* entry = FindMemory(given);
    return entry ? entry->label : std::string();
}
