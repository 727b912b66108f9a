#pragma once

#include <cstdint>
#include <string>

// The three time-outs of a transfer, in milliseconds. A time-out of 0 or less would end every
// wait at once, so that a device that does answer looks silent: the default stands in for it.
// The window's worker and mirolan-cli both go by this rule, and say it in the same words.
enum class TimeoutKind
{
    Order,
    Write,
    Read,
};

// 1000, 15000 and 2000 ms.
std::int32_t DefaultTimeout(TimeoutKind kind);

// value when it is above 0, else the default.
std::int32_t UsableTimeout(TimeoutKind kind, std::int32_t value);

// Why the default stands in:
// "the order time-out is not a positive number of milliseconds; using 1000 ms".
std::string UnusableTimeoutNote(TimeoutKind kind);

// What the settings dialog accepts for a time-out: 1 ms to an hour.
inline constexpr std::int32_t kMinTimeoutMs = 1;
inline constexpr std::int32_t kMaxTimeoutMs = 3600000;
inline constexpr bool TimeoutInRange(std::int32_t value)
{
    return value >= kMinTimeoutMs && value <= kMaxTimeoutMs;
}
