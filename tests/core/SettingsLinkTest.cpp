// The link the window sets up from the saved settings: each field's value, where it came from,
// and why a saved text was not used.
#include "config/LineChoices.h"
#include "config/SavedLink.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Runs ResolveSavedLink over a map in place of the settings file. A missing key gives nullopt,
// while an empty text stays a value: for the baud rate the first means 9600 and NotSaved, the
// second 4800 and NotAnEntry.
SavedLink Resolve(const std::map<std::string, std::string>& saved)
{
    return ResolveSavedLink([&saved](const char* key) -> std::optional<wxString> {
        const auto found = saved.find(key);
        if (found == saved.end())
            return std::nullopt;
        return wxString::FromUTF8(found->second);
    });
}

// One number for whichever field, so that a single table can check them all. The port sits beside
// params, not in it, and lowLatency becomes 1 or 0.
std::int32_t ValueOf(const SavedLink& link, LinkField field)
{
    const InterfaceParams& p = link.params;
    switch (field)
    {
    case LinkField::Port:
        return link.port;
    case LinkField::Baud:
        return p.baud;
    case LinkField::DataBits:
        return p.dataBits;
    case LinkField::Parity:
        return p.parity;
    case LinkField::StopBits:
        return p.stopBits;
    case LinkField::RtsCts:
        return p.rtsCts;
    case LinkField::XonXoff:
        return p.xonXoff;
    case LinkField::OrderTimeout:
        return p.orderTimeout;
    case LinkField::WriteTimeout:
        return p.writeTimeout;
    case LinkField::LowLatency:
        return p.lowLatency ? 1 : 0;
    // Leaves the switch for the return below, which gives the function a value on every path;
    // having no default lets the compiler point out an enumerator not handled.
    case LinkField::ReadTimeout:
        break;
    }
    return p.readTimeout;
}

// Joins the quoted text to what is used instead: "the window keeps ..." for the line lists, "using
// COM1" for the port.
const char kNoEntry[] = " is not an entry of the list; ";
} // namespace

TEST(SavedLink, EachSavedTextGivesTheValueTheWindowUses)
{
    using S = LinkSource;
    // A list field takes a text only when the whole of it is an entry, letter case aside: "
    // 57600" with two blanks is one, with none or three it is not, and "EVEN" is 2 while "Odd "
    // falls back to None. Time-outs are read as leading numbers, so " 40ms" is 40, and "abc", "-5"
    // and "0" give the default. The switches are on for "1"; "true" and " 1" count as saved, and
    // off.
    const struct
    {
        LinkField field;
        const char* saved; // null: the key is missing
        std::int32_t value;
        LinkSource source;
        // Empty for Saved and NotSaved, otherwise the whole message, compared exactly.
        std::string why;
    } cases[] = {
        {LinkField::Baud, nullptr, 9600, S::NotSaved, ""},
        {LinkField::Baud, "  57600", 57600, S::Saved, ""},
        {LinkField::Baud, "57600", 4800, S::NotAnEntry,
         std::string("settings file value \"57600\"") + kNoEntry + "the window keeps 4800"},
        {LinkField::Baud, "   57600", 4800, S::NotAnEntry,
         std::string("settings file value \"   57600\"") + kNoEntry + "the window keeps 4800"},
        {LinkField::Baud, "", 4800, S::NotAnEntry,
         std::string("settings file value \"\"") + kNoEntry + "the window keeps 4800"},
        {LinkField::Baud, "921600", 921600, S::Saved, ""},
        {LinkField::DataBits, "5", 5, S::Saved, ""},
        {LinkField::DataBits, "9", 8, S::NotAnEntry,
         std::string("settings file value \"9\"") + kNoEntry + "the window keeps 8"},
        {LinkField::Parity, "none", 0, S::Saved, ""},
        {LinkField::Parity, "EVEN", 2, S::Saved, ""},
        {LinkField::Parity, "Odd", 1, S::Saved, ""},
        {LinkField::Parity, "Odd ", 0, S::NotAnEntry,
         std::string("settings file value \"Odd \"") + kNoEntry + "the window keeps None"},
        {LinkField::StopBits, "2", 2, S::Saved, ""},
        {LinkField::StopBits, "two", 1, S::NotAnEntry,
         std::string("settings file value \"two\"") + kNoEntry + "the window keeps 1"},
        {LinkField::Port, nullptr, 1, S::NotSaved, ""},
        {LinkField::Port, "com12", 12, S::Saved, ""},
        {LinkField::Port, " COM3", 1, S::NotAnEntry,
         std::string("settings file value \" COM3\"") + kNoEntry + "using COM1"},
        {LinkField::Port, "COM17", 1, S::NotAnEntry,
         std::string("settings file value \"COM17\"") + kNoEntry + "using COM1"},
        {LinkField::Port, "ttyUSB0", 1, S::NotAnEntry,
         std::string("settings file value \"ttyUSB0\"") + kNoEntry + "using COM1"},
        {LinkField::RtsCts, "1", 1, S::Saved, ""},
        {LinkField::RtsCts, "true", 0, S::Saved, ""},
        {LinkField::XonXoff, "0", 0, S::Saved, ""},
        {LinkField::XonXoff, " 1", 0, S::Saved, ""},
        {LinkField::OrderTimeout, "250", 250, S::Saved, ""},
        {LinkField::OrderTimeout, " 40ms", 40, S::Saved, ""},
        {LinkField::OrderTimeout, "abc", 1000, S::Unusable,
         "the order time-out is not a positive number of milliseconds; using 1000 ms"},
        {LinkField::WriteTimeout, "-5", 15000, S::Unusable,
         "the write time-out is not a positive number of milliseconds; using 15000 ms"},
        {LinkField::ReadTimeout, "0", 2000, S::Unusable,
         "the read time-out is not a positive number of milliseconds; using 2000 ms"},
        {LinkField::ReadTimeout, nullptr, 2000, S::NotSaved, ""},
        {LinkField::LowLatency, nullptr, 1, S::NotSaved, ""},
        {LinkField::LowLatency, "0", 0, S::Saved, ""},
        {LinkField::LowLatency, "1", 1, S::Saved, ""},
    };
    for (const auto& c : cases)
    {
        const char* const key = KeyOfLinkField(c.field);
        SCOPED_TRACE(std::string(key) + " = " + (c.saved ? "\"" + std::string(c.saved) + "\"" : "missing"));
        std::map<std::string, std::string> saved;
        // A null stays out of the map, so the lookup finds no key.
        if (c.saved)
            saved[key] = c.saved;
        const SavedLink link = Resolve(saved);
        EXPECT_EQ(c.value, ValueOf(link, c.field));
        const LinkOrigin& origin = link.Origin(c.field);
        EXPECT_EQ(c.source, origin.source);
        // A missing key and an empty text both show as empty here; the source tells them apart.
        EXPECT_EQ(c.saved ? c.saved : "", origin.saved.utf8_string());
        EXPECT_EQ(c.why, origin.why);
        // One field's text changes no other field.
        for (int i = 0; i < kLinkFieldCount; ++i)
        {
            // Counts on the enumerators running from 0 to kLinkFieldCount - 1 without gaps.
            const auto other = static_cast<LinkField>(i);
            if (other != c.field)
            {
                EXPECT_EQ(LinkSource::NotSaved, link.Origin(other).source) << KeyOfLinkField(other);
            }
        }
    }
}

TEST(SavedLink, NothingSavedIsTheStoresDefaults)
{
    const SavedLink link = Resolve({});
    const InterfaceParams& p = link.params;
    EXPECT_EQ(1, link.port);
    // The extra parentheses keep the macro from splitting the braced lists at their commas.
    // Compared as one vector, a failure prints all of these fields together. lowLatency is not
    // among them; the table above has its default, 1.
    EXPECT_EQ((std::vector<std::int32_t>{9600, 8, 0, 1, 0, 0, 1000, 15000, 2000}),
              (std::vector<std::int32_t>{p.baud, p.dataBits, p.parity, p.stopBits, p.rtsCts,
                                         p.xonXoff, p.orderTimeout, p.writeTimeout, p.readTimeout}));
}

TEST(LineChoices, EntriesStandForTheirValuesInTheString)
{
    const struct
    {
        LineList list;
        // In the order of the entries, so the position is the entry's number: in Parity entry 1
        // stands for 2 (even) and entry 2 for 1 (odd).
        std::vector<std::int32_t> values;
        const char* initial;
    } cases[] = {
        {LineList::Baud,
         {921600, 460800, 345600, 230400, 115200, 57600, 38400, 19200, 9600, 4800, 2400, 1200, 600,
          300, 150},
         "    4800"},
        {LineList::DataBits, {8, 7, 6, 5}, "8"},
        {LineList::Parity, {0, 2, 1}, "None"},
        {LineList::StopBits, {1, 2}, "1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.initial);
        const wxArrayString entries = EntriesOf(c.list);
        // Ends the test on a mismatch, since the loop indexes values by the number of entries.
        ASSERT_EQ(c.values.size(), entries.size());
        for (size_t n = 0; n < entries.size(); ++n)
        {
            EXPECT_EQ(c.values[n], ValueOfEntry(c.list, static_cast<int>(n))) << entries[n];
            // Upper-case text must find the same entry: "NONE" gives 0, as "None" does.
            EXPECT_EQ(static_cast<int>(n), FindEntry(c.list, entries[n].Upper()));
        }
        EXPECT_EQ(c.initial, entries[InitialEntryOf(c.list)]);
        // Numbers just outside the list, -1 and the entry count, give 0, which in Parity is also
        // the value of None.
        EXPECT_EQ(0, ValueOfEntry(c.list, -1));
        EXPECT_EQ(0, ValueOfEntry(c.list, static_cast<int>(entries.size())));
    }
}
