#include "config/SavedLink.h"

#include "config/LineChoices.h"
#include "config/NumberRule.h"
#include "config/SettingKeys.h"
#include "config/TimeoutRule.h"
#include "config/UserConfigFile.h"

#include <cstring>

namespace
{
const char* const kKeys[kLinkFieldCount] = {
    keys::kPort,    keys::kBaudrate, keys::kDatabits,     keys::kParity,       keys::kStopbit,
    keys::kRtsCts,  keys::kXonXoff,  keys::kOrderTimeout, keys::kWriteTimeout, keys::kReadTimeout,
    keys::kLowLatency,
};

std::string Quoted(const wxString& text)
{
    return "\"" + std::string(text.utf8_str()) + "\"";
}

class Resolver
{
public:
    Resolver(const SettingReader& read, SavedLink& link) : m_read(read), m_link(link) {}

    // The saved text, or the store's default when the key is missing.
    wxString Text(LinkField field)
    {
        const char* const key = KeyOfLinkField(field);
        const std::optional<wxString> saved = m_read(key);
        Origin(field) = saved ? LinkOrigin{LinkSource::Saved, *saved, {}} : LinkOrigin{};
        return saved ? *saved : wxString(DefaultOfSetting(key));
    }

    std::int32_t Choice(LinkField field, LineList list)
    {
        const wxString text = Text(field);
        int entry = FindEntry(list, text);
        if (entry == wxNOT_FOUND)
        {
            entry = InitialEntryOf(list);
            NotUsed(field, LinkSource::NotAnEntry,
                    "the window keeps " + EntriesOf(list)[entry].Strip(wxString::leading).ToStdString());
        }
        return ValueOfEntry(list, entry);
    }

    int Port()
    {
        const int port = PortOfEntry(Text(LinkField::Port));
        if (port > 0)
            return port;
        NotUsed(LinkField::Port, LinkSource::NotAnEntry, "using COM1");
        return 1;
    }

    std::int32_t Flag(LinkField field) { return FlagOfText(Text(field)) ? 1 : 0; }

    std::int32_t Timeout(LinkField field, TimeoutKind kind)
    {
        const std::int32_t value = NumberFromText(Text(field));
        if (value > 0)
            return value;
        Origin(field).source = LinkSource::Unusable;
        Origin(field).why = UnusableTimeoutNote(kind);
        return UsableTimeout(kind, value);
    }

private:
    LinkOrigin& Origin(LinkField field) { return m_link.origins[static_cast<int>(field)]; }

    void NotUsed(LinkField field, LinkSource source, const std::string& instead)
    {
        LinkOrigin& origin = Origin(field);
        origin.source = source;
        origin.why = "settings file value " + Quoted(origin.saved) + " is not an entry of the list; " +
                     instead;
    }

    const SettingReader& m_read;
    SavedLink& m_link;
};
} // namespace

const char* KeyOfLinkField(LinkField field)
{
    return kKeys[static_cast<int>(field)];
}

SavedLink ResolveSavedLink(const SettingReader& read)
{
    SavedLink link;
    Resolver saved(read, link);
    InterfaceParams& params = link.params;
    link.port = saved.Port();
    params.baud = saved.Choice(LinkField::Baud, LineList::Baud);
    params.dataBits = saved.Choice(LinkField::DataBits, LineList::DataBits);
    params.parity = saved.Choice(LinkField::Parity, LineList::Parity);
    params.stopBits = saved.Choice(LinkField::StopBits, LineList::StopBits);
    params.rtsCts = saved.Flag(LinkField::RtsCts);
    params.xonXoff = saved.Flag(LinkField::XonXoff);
    params.orderTimeout = saved.Timeout(LinkField::OrderTimeout, TimeoutKind::Order);
    params.writeTimeout = saved.Timeout(LinkField::WriteTimeout, TimeoutKind::Write);
    params.readTimeout = saved.Timeout(LinkField::ReadTimeout, TimeoutKind::Read);
    params.lowLatency = saved.Flag(LinkField::LowLatency) == 1;
    return link;
}

SavedLink ReadSavedLink()
{
    const std::unique_ptr<wxFileConfig> file = OpenUserConfigFile();
    return ResolveSavedLink([&file](const char* key) -> std::optional<wxString> {
        wxString value;
        if (file->Read(key, &value))
            return value;
        return std::nullopt;
    });
}

std::string UnusedSettingNote(const SavedLink& link, LinkField field)
{
    const std::string entry = KeyOfLinkField(field) + std::strlen("/Settings/");
    const LinkOrigin& origin = link.Origin(field);
    switch (origin.source)
    {
    case LinkSource::NotAnEntry:
        return entry + ": " + origin.why;
    case LinkSource::Unusable:
        return "saved " + entry + " '" + origin.saved.ToStdString() + "': " + origin.why;
    case LinkSource::Saved:
    case LinkSource::NotSaved:
        break;
    }
    return {};
}
