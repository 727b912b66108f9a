/*
 * Works out the serial settings of a run by laying the command line's options over the saved ones,
 * and explains where a value came from. The public functions all go through Resolve, which reads
 * the saved link, applies the overrides, records which option set a field and collects notes on
 * saved texts left unused. DescribeSettingSources turns that record into lines with the help of
 * Described. Values and sources are kept apart, so a field's value and its option name must be set
 * together.
 */
#include "cli/LinkSettings.h"

#include "config/LineChoices.h"
#include "config/SavedLink.h"
#include "config/UserConfigFile.h"
#include "link/ctb/DeviceNames.h"
#include "link/PortNames.h"

namespace
{
// The link as the window would set it up, with the options given on top of it.
struct Resolved
{
    SavedLink saved;
    InterfaceParams params;
    std::string options[kLinkFieldCount]; // the option that gave a field, if one did
};

// Why a saved text is not used, for the fields no option gave.
void NoteUnused(const Resolved& resolved, std::vector<std::string>& notes)
{
    // A field set by an option gets no note: a bad saved baud rate does not matter when --baud is
    // given. The options must therefore be applied before this runs.
    for (int i = 0; i < kLinkFieldCount; ++i)
    {
        const std::string note = UnusedSettingNote(resolved.saved, static_cast<LinkField>(i));
        if (resolved.options[i].empty() && !note.empty())
            notes.push_back(note);
    }
}

// Without a given value the field keeps what was saved. A flag is stored as 1 or 0. The option's
// name must not be empty, since an empty name means that no option gave the field.
template <class T>
void Put(Resolved& resolved, const std::optional<T>& given, LinkField field, std::int32_t& value,
         const char* option)
{
    if (!given)
        return;
    value = static_cast<std::int32_t>(*given);
    resolved.options[static_cast<int>(field)] = option;
}

Resolved Resolve(const LineOverrides& given, std::vector<std::string>& notes)
{
    Resolved r;
    r.saved = ReadSavedLink();
    InterfaceParams& p = r.params;
    p = r.saved.params;
    p.port = ctb::PortDeviceName(r.saved.port);
    if (given.port)
    {
        // The path's bytes are converted with wxConvFile; DescribeSettingSources converts them
        // back the same way.
        p.port = wxString(given.port->c_str(), wxConvFile);
        r.options[static_cast<int>(LinkField::Port)] = "--port";
    }
    Put(r, given.baud, LinkField::Baud, p.baud, "--baud");
    Put(r, given.dataBits, LinkField::DataBits, p.dataBits, "--data-bits");
    Put(r, given.parity, LinkField::Parity, p.parity, "--parity");
    Put(r, given.stopBits, LinkField::StopBits, p.stopBits, "--stop-bits");
    // The name is chosen even when no flag was given, and Put then ignores it. With --no-rtscts
    // the field becomes 0 and its line reads "RTS/CTS: off (option --no-rtscts)".
    Put(r, given.rtscts, LinkField::RtsCts, p.rtsCts,
        given.rtscts.value_or(false) ? "--rtscts" : "--no-rtscts");
    Put(r, given.xonxoff, LinkField::XonXoff, p.xonXoff,
        given.xonxoff.value_or(false) ? "--xonxoff" : "--no-xonxoff");
    Put(r, given.orderTimeout, LinkField::OrderTimeout, p.orderTimeout, "--order-timeout");
    Put(r, given.writeTimeout, LinkField::WriteTimeout, p.writeTimeout, "--write-timeout");
    Put(r, given.readTimeout, LinkField::ReadTimeout, p.readTimeout, "--read-timeout");
    // No option name is recorded for this one, and DescribeSettingSources has no line for it.
    p.lowLatency = given.lowLatency.value_or(p.lowLatency);
    NoteUnused(r, notes);
    return r;
}

std::string Described(const Resolved& resolved, LinkField field)
{
    // Asked first, because the origin still describes the saved text even when an option has
    // replaced it.
    const std::string& option = resolved.options[static_cast<int>(field)];
    if (!option.empty())
        return "option " + option;
    const LinkOrigin& origin = resolved.saved.Origin(field);
    switch (origin.source)
    {
    case LinkSource::Saved:
        return SettingsFileKeyText(KeyOfLinkField(field));
    case LinkSource::NotAnEntry:
        return origin.why;
    case LinkSource::Unusable:
        return "default; the " + SettingsFileKeyText(KeyOfLinkField(field)) + " holds '" +
               origin.saved.ToStdString() + "', which is not usable";
    case LinkSource::NotSaved:
        break;
    }
    return "default";
}
} // namespace

InterfaceParams SavedInterfaceParams(std::vector<std::string>& notes)
{
    // With no overrides, no field is hidden by an option, so each saved text that is not used gets
    // its note.
    return Resolve({}, notes).params;
}

InterfaceParams EffectiveInterfaceParams(const LineOverrides& overrides,
                                         std::vector<std::string>& notes)
{
    return Resolve(overrides, notes).params;
}

std::vector<std::string> DescribeSettingSources(const LineOverrides& overrides)
{
    // Resolve needs a place for its notes; they are dropped here, as Described puts the reason
    // into the line itself.
    std::vector<std::string> notes;
    const Resolved resolved = Resolve(overrides, notes);
    const InterfaceParams& p = resolved.params;
    // For --order-timeout 500 this gives "order time-out: 500 ms (option --order-timeout)". The
    // port's line passes the source of its device as more, which follows after a semicolon.
    const auto line = [&resolved](LinkField field, const std::string& name, const std::string& value,
                                  const std::string& more = {}) {
        return name + ": " + value + " (" + Described(resolved, field) +
               (more.empty() ? "" : "; " + more) + ")";
    };
    const auto onOff = [](std::int32_t flag) { return std::string(flag == 1 ? "on" : "off"); };
    const auto ms = [](std::int32_t value) { return std::to_string(value) + " ms"; };
    std::string deviceSource;
    // Called before the list is built, because it also fills deviceSource, which the port's line
    // needs.
    const std::string port = DescribePortDevice(std::string(p.port.mb_str(wxConvFile)), deviceSource);
    return {
        line(LinkField::Port, "port", port, deviceSource),
        line(LinkField::Baud, "baud", std::to_string(p.baud)),
        line(LinkField::DataBits, "data bits", std::to_string(p.dataBits)),
        line(LinkField::Parity, "parity",
             ParityName(p.parity) ? ParityName(p.parity) : std::to_string(p.parity)),
        line(LinkField::StopBits, "stop bits", std::to_string(p.stopBits)),
        line(LinkField::RtsCts, "RTS/CTS", onOff(p.rtsCts)),
        line(LinkField::XonXoff, "Xon/Xoff", onOff(p.xonXoff)),
        line(LinkField::OrderTimeout, "order time-out", ms(p.orderTimeout)),
        line(LinkField::WriteTimeout, "write time-out", ms(p.writeTimeout)),
        line(LinkField::ReadTimeout, "read time-out", ms(p.readTimeout)),
    };
}
