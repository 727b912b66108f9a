#include "config/NameSuggestions.h"

#include <algorithm>
#include <cctype>

namespace
{
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Edits (insert, delete, replace, swap two neighbours) between a and b, letter case ignored.
std::size_t Distance(const std::string& a, const std::string& b)
{
    const std::string x = Lower(a), y = Lower(b);
    std::vector<std::vector<std::size_t>> d(x.size() + 1, std::vector<std::size_t>(y.size() + 1));
    for (std::size_t i = 0; i <= x.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= y.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i)
        for (std::size_t j = 1; j <= y.size(); ++j)
        {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[x.size()][y.size()];
}
} // namespace

std::string DidYouMean(const std::string& given, const std::vector<Candidate>& candidates)
{
    // Past that length nothing is within a few edits of any name here.
    if (given.empty() || given.size() > 64)
        return {};
    const std::string typed = Lower(given);
    std::vector<const Candidate*> best;
    const auto add = [&best](const Candidate& c) {
        for (const Candidate* seen : best)
            if (seen->meaning == c.meaning)
                return;
        best.push_back(&c);
    };
    if (typed.size() >= 2)
        for (const Candidate& c : candidates)
            if (Lower(c.spelling).rfind(typed, 0) == 0)
                add(c);
    if (best.empty())
    {
        std::size_t least = std::max<std::size_t>(1, typed.size() / 4);
        for (const Candidate& c : candidates)
            least = std::min(least, Distance(typed, c.spelling));
        for (const Candidate& c : candidates)
            if (Distance(typed, c.spelling) == least)
                add(c);
    }
    if (best.empty())
        return {};
    std::string text = " (did you mean ";
    for (std::size_t i = 0; i < best.size(); ++i)
        text += (i == 0 ? "" : i + 1 == best.size() ? " or " : ", ") + ("'" + best[i]->spelling + "'");
    return text + "?)";
}
