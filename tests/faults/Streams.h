#pragma once

#include "tests/faults/EndlessDevice.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// What a device sends that never stops, or stops only at the bounds of the loader.
namespace faults
{
constexpr std::uint64_t kMiB = 1024 * 1024;
// The loader's bounds.
constexpr std::uint64_t kMaxEntries = 65536;
constexpr std::uint64_t kMaxDownload = 16 * kMiB;

const char kAck[] = "\x06";
// "OKO" "ALPHA.txt" CR LF.
constexpr std::size_t kDataRequest = 14;
const std::string kOldTarget = "old target of the endless stream\n";

// The i-th 13-byte list entry: a name of 8 bytes, then a count of 5.
std::string Entry(std::uint64_t i);
// A full E-memory frame, STX 256 bytes ETX.
std::string Frame(std::uint64_t i);
// Five header records with this count, then 12-byte measurements without end.
std::function<std::string(std::uint64_t)> Records(const std::string& count);
} // namespace faults
