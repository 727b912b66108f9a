#include "config/LineChoices.h"

#include "config/NumberRule.h"

#include <iterator>

namespace
{
struct List
{
    const char* const* texts;
    int count;
    int initial;
};

// The blanks are part of the entries and of the stored value.
const char* const kBaudRates[] = {"921600",   "460800",   "345600",    "230400",    "115200",
                                  "  57600",  "  38400",  "  19200",   "    9600",  "    4800",
                                  "    2400", "    1200", "      600", "      300", "      150"};
const char* const kDataBits[] = {"8", "7", "6", "5"};
// In the list's order; the codes are not that order.
const char* const kParities[] = {"None", "Even", "Odd"};
const std::int32_t kParityCodes[] = {kParityNone, kParityEven, kParityOdd};
const char* const kStopBits[] = {"1", "2"};

List ListOf(LineList list)
{
    switch (list)
    {
    case LineList::Baud:
        return {kBaudRates, static_cast<int>(std::size(kBaudRates)), 9};
    case LineList::DataBits:
        return {kDataBits, static_cast<int>(std::size(kDataBits)), 0};
    case LineList::Parity:
        return {kParities, static_cast<int>(std::size(kParities)), 0};
    case LineList::StopBits:
        break;
    }
    return {kStopBits, static_cast<int>(std::size(kStopBits)), 0};
}
} // namespace

wxArrayString EntriesOf(LineList list)
{
    const List entries = ListOf(list);
    wxArrayString texts;
    for (int n = 0; n < entries.count; ++n)
        texts.Add(entries.texts[n]);
    return texts;
}

int InitialEntryOf(LineList list)
{
    return ListOf(list).initial;
}

int FindEntry(const wxArrayString& entries, const wxString& stored)
{
    for (size_t n = 0; n < entries.size(); ++n)
        if (entries[n].IsSameAs(stored, false))
            return static_cast<int>(n);
    return wxNOT_FOUND;
}

int FindEntry(LineList list, const wxString& stored)
{
    return FindEntry(EntriesOf(list), stored);
}

std::int32_t ValueOfEntry(LineList list, int n)
{
    const List entries = ListOf(list);
    if (n < 0 || n >= entries.count)
        return 0;
    switch (list)
    {
    case LineList::Parity:
        return kParityCodes[n];
    case LineList::StopBits:
        return n + 1;
    case LineList::Baud:
    case LineList::DataBits:
        break;
    }
    return NumberFromText(entries.texts[n]);
}

bool FlagOfText(const wxString& stored)
{
    return stored == "1";
}

wxString TextOfFlag(bool on)
{
    return on ? "1" : "0";
}

int PortOfEntry(const wxString& text)
{
    for (int n = 1; n <= kPortEntries; ++n)
        if (text.IsSameAs(wxString::Format("COM%d", n), false))
            return n;
    return 0;
}

const char* const kParityNames[kParityCount] = {"none", "odd", "even", "mark", "space"};

const char* ParityName(std::int32_t code)
{
    return code >= 0 && code < static_cast<std::int32_t>(kParityCount) ? kParityNames[code] : nullptr;
}
