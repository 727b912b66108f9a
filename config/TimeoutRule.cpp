#include "config/TimeoutRule.h"

namespace
{
struct Rule
{
    const char* name;
    std::int32_t defaultMs;
};

Rule RuleOf(TimeoutKind kind)
{
    switch (kind)
    {
    case TimeoutKind::Order:
        return {"order time-out", 1000};
    case TimeoutKind::Write:
        return {"write time-out", 15000};
    case TimeoutKind::Read:
        break;
    }
    return {"read time-out", 2000};
}
} // namespace

std::int32_t DefaultTimeout(TimeoutKind kind)
{
    return RuleOf(kind).defaultMs;
}

std::int32_t UsableTimeout(TimeoutKind kind, std::int32_t value)
{
    return value > 0 ? value : DefaultTimeout(kind);
}

std::string UnusableTimeoutNote(TimeoutKind kind)
{
    const Rule rule = RuleOf(kind);
    return std::string("the ") + rule.name + " is not a positive number of milliseconds; using " +
           std::to_string(rule.defaultMs) + " ms";
}
