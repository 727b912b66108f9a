#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The memories of the Memory menu, in its order, and the name the command line also takes for
// each. Which transfers a memory takes is the transfer core's decision (transfer/Requests.h).
enum class MemoryFamily
{
    EMemory,
    LineBootloader,
    BlockBootloader,
    DataMemory,
    None,
};

struct MemoryEntry
{
    const char* label;     // as the menu shows it and the settings store it
    const char* shortName; // the command line's alias: "kmr-boot", "e2"
    MemoryFamily family;
};

inline constexpr std::size_t kMemoryCount = 7;
extern const MemoryEntry kMemories[kMemoryCount];

// The entry whose label or short name is given, letter case aside; null for none ("None" too).
const MemoryEntry* FindMemory(const std::string& given);

// The family of a memory label as the protocol reads it: any label that begins with 'E' is an
// E-memory; anything that is not a label is None.
MemoryFamily FamilyOfLabel(const std::string& label);

// " (did you mean 'E2'?)" for a name close to a memory's label or short name, or nothing.
std::string MemorySuggestion(const std::string& given);

// The memory names a transfer takes: the Memory menu's labels.
const std::vector<std::string>& MemoryNames();
// The Memory menu label a name given by the user stands for: a label in any case, or a short
// alias (kmr-boot, ql-boot, data, e1..e4) in any case; empty when it names none.
std::string CanonicalMemoryName(const std::string& given);
