/*
 * Derives a short label for each port of a run and works it into file paths, so that several ports
 * do not write to the same file. PortLabels makes the labels distinct; PerPortPath then puts one
 * into a path.
 */
#include "cli/PortLabels.h"

#include "link/ctb/DeviceNames.h"

#include <algorithm>

namespace
{
const std::string kPlaceholder = "{port}";

std::string LabelOf(const std::string& port)
{
    if (const int number = ctb::PortNumberOf(port))
        return "COM" + std::to_string(number);
    // Trailing slashes would leave an empty last part; "/" alone still does, and becomes "port".
    std::string path = port;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return last.empty() ? std::string("port") : last;
}
} // namespace

std::vector<std::string> PortLabels(const std::vector<std::string>& ports)
{
    std::vector<std::string> labels;
    for (const std::string& port : ports)
    {
        const std::string base = LabelOf(port);
        std::string label = base;
        // Tested against all labels given so far, made-up ones included, so "x", "x-2", "x" ends
        // with "x-3".
        for (int n = 2; std::find(labels.begin(), labels.end(), label) != labels.end(); ++n)
            label = base + "-" + std::to_string(n);
        labels.push_back(label);
    }
    return labels;
}

std::string PerPortPath(const std::string& path, const std::string& label)
{
    if (path.find(kPlaceholder) != std::string::npos)
    {
        std::string out;
        std::size_t from = 0;
        for (std::size_t at; (at = path.find(kPlaceholder, from)) != std::string::npos;
             from = at + kPlaceholder.size())
            out += path.substr(from, at - from) + label;
        return out + path.substr(from);
    }
    const std::size_t slash = path.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // The dot must lie inside the name: "a.d/log" gives "a.d/log.COM5".
    if (dot == std::string::npos || dot <= nameAt)
        return path + "." + label;
    return path.substr(0, dot) + "." + label + path.substr(dot);
}

bool PlaceholderInFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash != std::string::npos && path.find(kPlaceholder) < slash &&
           path.find(kPlaceholder, slash) == std::string::npos;
}
