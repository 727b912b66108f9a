/*
 * Reads the point at which a fault strikes from text, tells whether a given reply is that point,
 * and writes the fault out again for messages. Parsing fills in point, step and index but leaves
 * the action to the caller. Points that count bytes match no reply here, so whoever moves the
 * bytes has to compare their index.
 */
#include "devsim/Fault.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

const std::vector<std::string>& StepNames()
{
    static const std::vector<std::string> names = {"wake",   "select", "frame", "etb",
                                                   "line",   "c",      "header", "block",
                                                   "eot",    "end",    "entry",  "record"};
    return names;
}

namespace
{
bool ParseCount(const std::string& text, unsigned long& value)
{
    // strtoul alone would accept leading blanks and a sign, hence the check for digits first. Zero
    // is refused below, and overflow shows in errno.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    value = std::strtoul(text.c_str(), nullptr, 10);
    return errno == 0 && value > 0;
}
} // namespace

bool ParseFaultPoint(const std::string& text, Fault& fault, std::string& error)
{
    const std::size_t colon = text.find(':');
    // Without a colon substr gets npos and takes the whole text.
    const std::string name = text.substr(0, colon);
    const bool hasIndex = colon != std::string::npos;
    unsigned long index = 0;
    // Both "block:" and "block:0" fail here, so an index of 0 can only mean that no number was
    // given.
    if (hasIndex && !ParseCount(text.substr(colon + 1), index))
    {
        error = "'" + text + "': the number after ':' must be 1 or more";
        return false;
    }
    // These three count through the whole session and would mean nothing without a number. They
    // are tested before the step names, which do not contain them.
    if (name == "reply" || name == "rx" || name == "tx")
    {
        if (!hasIndex)
        {
            error = "'" + text + "': " + name + " needs a number, e.g. " + name + ":3";
            return false;
        }
        fault.point = name == "reply" ? Fault::Point::Reply
                      : name == "rx"  ? Fault::Point::Rx
                                      : Fault::Point::Tx;
        fault.index = index;
        return true;
    }
    const auto& names = StepNames();
    if (std::find(names.begin(), names.end(), name) == names.end())
    {
        error = "'" + text + "': unknown step '" + name + "'";
        return false;
    }
    fault.point = Fault::Point::Step;
    fault.step = name;
    fault.index = index;
    return true;
}

bool Fault::MatchesStep(const std::string& name, unsigned long stepIndex,
                        unsigned long replyNumber) const
{
    if (point == Point::Reply)
        return index == replyNumber;
    // "block:3" matches the block reply with step index 3, while plain "block" has index 0 and
    // matches every one.
    if (point == Point::Step)
        return step == name && (index == 0 || index == stepIndex);
    return false;
}

std::string Fault::Describe() const
{
    std::string text = action == Action::Silent ? "silent"
                       : action == Action::Wrong ? "wrong"
                       : action == Action::Burst ? "burst"
                                                 : "hang-up";
    text += " at ";
    switch (point)
    {
    case Point::Step:
        // An index of 0 is left out, which gives back the form ParseFaultPoint accepts.
        text += index ? step + ":" + std::to_string(index) : step;
        break;
    case Point::Reply:
        text += "reply:" + std::to_string(index);
        break;
    case Point::Rx:
        text += "rx:" + std::to_string(index);
        break;
    case Point::Tx:
        text += "tx:" + std::to_string(index);
        break;
    }
    return text;
}
