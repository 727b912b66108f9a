#include "config/NumberRule.h"

#include <charconv>
#include <limits>
#include <string>

namespace
{
bool IsCSpace(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}
} // namespace

std::int32_t NumberFromText(const wxString& text)
{
    wxString::const_iterator it = text.begin();
    while (it != text.end() && IsCSpace(*it))
        ++it;
    // Only the sign and the digits go on; from_chars takes '-' but not '+'.
    std::string number;
    if (it != text.end() && (*it == '+' || *it == '-'))
    {
        if (*it == '-')
            number += '-';
        ++it;
    }
    const std::size_t signLength = number.size();
    for (; it != text.end() && IsDigit(*it); ++it)
        number += static_cast<char>((*it).GetValue());
    if (number.size() == signLength)
        return 0;

    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range)
        return signLength ? std::numeric_limits<std::int32_t>::min()
                          : std::numeric_limits<std::int32_t>::max();
    return value;
}
