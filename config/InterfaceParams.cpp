#include "config/InterfaceParams.h"

#include "config/NumberRule.h"

#include <algorithm>
#include <vector>

namespace
{
const char kKind[] = "COM";
} // namespace

wxString FormatInterfaceParams(const InterfaceParams& params)
{
    wxString text = wxString(kKind) + ";" + params.port;
    const std::int32_t numbers[] = {
        params.baud,
        params.dataBits,
        params.parity,
        params.stopBits,
        params.rtsCts,
        params.xonXoff,
        std::max<std::int32_t>(0, params.orderTimeout),
        std::max<std::int32_t>(0, params.writeTimeout),
        std::max<std::int32_t>(0, params.readTimeout),
    };
    for (const std::int32_t number : numbers)
        text += wxString::Format(";%ld", static_cast<long>(number));
    if (!params.lowLatency)
        text += ";0";
    return text;
}

std::optional<InterfaceParams> ParseInterfaceParams(const wxString& text, wxString* why)
{
    const auto fail = [why](const wxString& reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const size_t firstSeparator = text.find(';');
    if (firstSeparator == wxString::npos || text.substr(0, firstSeparator) != kKind)
        return fail("not a serial interface (the first field is not \"COM\")");

    // Fields 2 to 11 end at the next ";"; the last field is whatever is left.
    std::vector<wxString> fields;
    size_t start = firstSeparator + 1;
    while (static_cast<int>(fields.size()) < kInterfaceParamFields - 1)
    {
        const size_t end = text.find(';', start);
        if (end == wxString::npos)
            break;
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    fields.push_back(text.substr(start));
    if (static_cast<int>(fields.size()) < kInterfaceParamFields - 1)
        return fail(wxString::Format("%d fields where %d are needed",
                                     static_cast<int>(fields.size()) + 1, kInterfaceParamFields));

    InterfaceParams params;
    params.port = fields[0];
    std::int32_t* const numbers[] = {
        &params.baud,    &params.dataBits,     &params.parity,       &params.stopBits,
        &params.rtsCts,  &params.xonXoff,      &params.orderTimeout, &params.writeTimeout,
        &params.readTimeout,
    };
    for (size_t i = 0; i < std::size(numbers); ++i)
        *numbers[i] = NumberFromText(fields[i + 1]);
    if (static_cast<int>(fields.size()) == kInterfaceParamFields)
        params.lowLatency = NumberFromText(fields.back()) != 0;
    return params;
}
