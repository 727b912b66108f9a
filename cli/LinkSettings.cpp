/*
 * Works out the serial line's settings in layers: the text saved in the settings file, the
 * program's default where that text is missing or unusable, then the command line's overrides.
 * ResolveSaved reads the lower two layers through SavedReader and Resolve lays the overrides on
 * top. Both fill a Resolved, which keeps each value beside a record of where it came from. The
 * public functions hand out either the values or the texts describing them, so both rest on the
 * same resolution. Notes about unusable saved values are gathered on the way, in the order the
 * settings are read.
 */
#include "cli/LinkSettings.h"

#include "Kody/NumberRule.h"
#include "Kody/TimeoutRule.h"
#include "config/ProgramConfig.h"
#include "config/UserConfigFile.h"
#include "link/PortNames.h"
#include "link/ctb/DeviceNames.h"
#include "link/ctb/PortSettings.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
// The settings the line is made of, in the order they are described.
enum Field
{
    kPort,
    kBaud,
    kDataBits,
    kParity,
    kStopBits,
    kRtsCts,
    kXonXoff,
    kOrderTimeout,
    kWriteTimeout,
    kReadTimeout,
    // Must stay last: it sizes kKeys and Resolved::sources.
    kFieldCount
};

// Indexed by Field, so the order must match the enum. A swapped pair would still compile, but each
// setting would be read from the other's key.
const char* const kKeys[kFieldCount] = {
    "/Settings/Port",         "/Settings/Baudrate",     "/Settings/Databits",
    "/Settings/Parity",       "/Settings/Stopbit",      "/Settings/RTS_CTS",
    "/Settings/Xon_Xoff",     "/Settings/OrderTimeout", "/Settings/WriteTimeout",
    "/Settings/ReadTimeout",
};

// Where one setting's value came from.
struct Source
{
    enum Kind
    {
        Default,
        SettingsFile,
        Option,
    } kind = Default;
    std::string option;   // Option: the one that gave it
    std::string unusable; // Default: a saved text that could not be used
};

// Values and their origins, kept in step: code that replaces a value in params must also set its
// entry in sources, or the description names the wrong origin.
struct Resolved
{
    InterfaceParams params;
    Source sources[kFieldCount];
};

// Looks the key up in the program's table of defaults by exact path. An unknown key gives an empty
// text rather than null, because callers build strings from the result.
const char* DefaultOf(const char* key)
{
    for (const CProgramConfig::Key& entry : CProgramConfig::kKeys)
        if (std::strcmp(entry.path, key) == 0)
            return entry.defaultValue;
    return "";
}

// The key without its group, for notes: "/Settings/Baudrate" loses its first 10 characters and
// becomes "Baudrate". The prefix is not checked, so only keys from kKeys belong here.
std::string Entry(const char* key)
{
    return std::string(key).substr(std::strlen("/Settings/"));
}

// The saved settings, and where each value came from.
class SavedReader
{
public:
    // Opens the settings file once for all fields. The reader keeps references to resolved and
    // notes, so both must outlive it.
    SavedReader(Resolved& resolved, std::vector<std::string>& notes)
        : m_file(OpenUserConfigFile()), m_resolved(resolved), m_notes(notes)
    {
    }

    // The saved text, or the window's default when nothing (or nothing but blanks) is saved.
    wxString Text(Field field)
    {
        wxString value;
        const bool saved =
            m_file->Read(kKeys[field], &value) && !wxString(value).Strip(wxString::both).empty();
        // The origin is recorded before the text is checked. A caller that then rejects the text
        // corrects the entry through NoteUnused, so Text has to run first.
        m_resolved.sources[field].kind = saved ? Source::SettingsFile : Source::Default;
        return saved ? value : wxString(DefaultOf(kKeys[field]));
    }

    // A number within [min, max] by the window's number rule, else the default with a note.
    std::int32_t Number(Field field, std::int32_t min, std::int32_t max)
    {
        const char* const key = kKeys[field];
        const wxString text = Text(field);
        const std::int32_t value = NumberFromText(text);
        if (value >= min && value <= max)
            return value;
        // For example, data bits saved as "9" fall outside 5 to 8: the note reads "saved Databits
        // '9' is not usable; using" and then the default's text.
        Unusable(field, text, "using " + std::string(DefaultOf(key)));
        // The default goes through the same number rule as a saved text, but is not checked
        // against the range again.
        return NumberFromText(DefaultOf(key));
    }

    std::int32_t Parity()
    {
        const wxString text = Text(kParity);
        // The dialog's list entries, compared as the dialog does: letter case ignored.
        if (text.CmpNoCase("None") == 0)
            return ctb::ParityNone;
        if (text.CmpNoCase("Odd") == 0)
            return ctb::ParityOdd;
        if (text.CmpNoCase("Even") == 0)
            return ctb::ParityEven;
        // Any other text ends here, "Mark" and "Space" included: only the three entries above are
        // taken from the settings file.
        Unusable(kParity, text, "using None");
        return ctb::ParityNone;
    }

    wxString Port()
    {
        const wxString text = Text(kPort);
        // Zero means that the text names no COM port. Otherwise the device name is built anew from
        // the number, not handed on in the spelling that was saved.
        if (const int number = ctb::PortNumberOf(text.ToStdString()))
            return ctb::PortDeviceName(number);
        Unusable(kPort, text, "using COM1", "is not a port name");
        return ctb::COM1;
    }

    // The window's check boxes: on exactly for "1".
    std::int32_t Flag(Field field) { return Text(field) == "1" ? 1 : 0; }

    // By the rule the window's worker follows too: not above 0 is the default, with a note.
    std::int32_t Timeout(Field field, TimeoutKind kind)
    {
        const wxString text = Text(field);
        const std::int32_t value = NumberFromText(text);
        // Zero and negative numbers are both refused; there is no upper limit here, unlike in
        // Number.
        if (value > 0)
            return value;
        NoteUnused(field, text, "saved " + Entry(kKeys[field]) + " '" + text.ToStdString() +
                                    "': " + UnusableTimeoutNote(kind));
        return DefaultTimeout(kind);
    }

private:
    // The saved text is not used: the default is, with a note.
    void Unusable(Field field, const wxString& saved, const std::string& instead,
                  const std::string& why = "is not usable")
    {
        // Builds, for example, "saved Parity 'Mark' is not usable; using None".
        NoteUnused(field, saved,
                   "saved " + Entry(kKeys[field]) + " '" + saved.ToStdString() + "' " + why + "; " +
                       instead);
    }

    void NoteUnused(Field field, const wxString& saved, const std::string& note)
    {
        m_notes.push_back(note);
        // Replaces the whole record, so the SettingsFile origin that Text had set becomes Default.
        // The rejected text is kept for Described to quote.
        m_resolved.sources[field] = Source{Source::Default, {}, saved.ToStdString()};
    }

    std::unique_ptr<wxFileConfig> m_file;
    Resolved& m_resolved;
    std::vector<std::string>& m_notes;
};

// The fields are read in the order of the enum, which is also the order in which their notes
// appear.
Resolved ResolveSaved(std::vector<std::string>& notes)
{
    Resolved resolved;
    SavedReader saved(resolved, notes);
    InterfaceParams& params = resolved.params;
    params.port = saved.Port();
    // INT32_MAX is the type's own limit, so in effect any positive rate is accepted.
    params.baud = saved.Number(kBaud, 1, INT32_MAX);
    params.dataBits = saved.Number(kDataBits, 5, 8);
    params.parity = saved.Parity();
    params.stopBits = saved.Number(kStopBits, 1, 2);
    params.rtsCts = saved.Flag(kRtsCts);
    params.xonXoff = saved.Flag(kXonXoff);
    // The field and the kind must name the same time-out: the field picks the saved text, the kind
    // picks the default and the wording of the note.
    params.orderTimeout = saved.Timeout(kOrderTimeout, TimeoutKind::Order);
    params.writeTimeout = saved.Timeout(kWriteTimeout, TimeoutKind::Write);
    params.readTimeout = saved.Timeout(kReadTimeout, TimeoutKind::Read);
    return resolved;
}

// The saved settings with the command line's overrides on top, each override's option named.
Resolved Resolve(const LineOverrides& overrides, std::vector<std::string>& notes)
{
    // The saved settings are resolved in full first, so a note can concern a saved value that an
    // option then replaces.
    Resolved resolved = ResolveSaved(notes);
    InterfaceParams& params = resolved.params;
    // Overwrites the whole record: a rejected saved text is forgotten once an option supplies the
    // value.
    const auto given = [&resolved](Field field, const char* option) {
        resolved.sources[field] = Source{Source::Option, option, {}};
    };
    if (overrides.port)
    {
        // Decoded with wxConvFile, the conversion PortLabel and PortWithDevice use to turn the
        // port back into bytes. The text is not limited to COM names, so a device path can stand
        // here.
        params.port = wxString(overrides.port->c_str(), wxConvFile);
        given(kPort, "--port");
    }
    if (overrides.baud)
    {
        params.baud = static_cast<std::int32_t>(*overrides.baud);
        given(kBaud, "--baud");
    }
    if (overrides.dataBits)
    {
        params.dataBits = *overrides.dataBits;
        given(kDataBits, "--data-bits");
    }
    if (overrides.parity)
    {
        params.parity = *overrides.parity;
        given(kParity, "--parity");
    }
    if (overrides.stopBits)
    {
        params.stopBits = *overrides.stopBits;
        given(kStopBits, "--stop-bits");
    }
    if (overrides.rtscts)
    {
        // An override that is present but false still counts: --no-rtscts turns off a handshake
        // saved as "1", and the option named is the one for that direction.
        params.rtsCts = *overrides.rtscts ? 1 : 0;
        given(kRtsCts, *overrides.rtscts ? "--rtscts" : "--no-rtscts");
    }
    if (overrides.xonxoff)
    {
        params.xonXoff = *overrides.xonxoff ? 1 : 0;
        given(kXonXoff, *overrides.xonxoff ? "--xonxoff" : "--no-xonxoff");
    }
    if (overrides.orderTimeout)
    {
        params.orderTimeout = static_cast<std::int32_t>(*overrides.orderTimeout);
        given(kOrderTimeout, "--order-timeout");
    }
    if (overrides.writeTimeout)
    {
        params.writeTimeout = static_cast<std::int32_t>(*overrides.writeTimeout);
        given(kWriteTimeout, "--write-timeout");
    }
    if (overrides.readTimeout)
    {
        params.readTimeout = static_cast<std::int32_t>(*overrides.readTimeout);
        given(kReadTimeout, "--read-timeout");
    }
    return resolved;
}

std::string SettingsFileKey(const std::string& key)
{
    return "settings file " + std::string(UserConfigFilePath().mb_str(wxConvFile)) + ", key " + key;
}

// Has three outcomes for two kinds of origin and a fallback: a default is described differently
// when a saved text had to be rejected.
std::string Described(const Source& source, Field field)
{
    switch (source.kind)
    {
    case Source::Option:
        return "option " + source.option;
    case Source::SettingsFile:
        return SettingsFileKey(kKeys[field]);
    case Source::Default:
        break;
    }
    if (source.unusable.empty())
        return "default";
    // Data bits saved as "9" give "default; the settings file", its path, then ", key
    // /Settings/Databits holds '9', which is not usable".
    return "default; the " + SettingsFileKey(kKeys[field]) + " holds '" + source.unusable +
           "', which is not usable";
}

// "COM1 = /dev/ttyS0" and where the device came from, or the device path alone.
std::string PortWithDevice(const wxString& port, std::string& deviceSource)
{
    const std::string name(port.mb_str(wxConvFile));
    const std::optional<PortPath> device = ResolvePortName(name);
    // With no device found, or with a path used as given, there is no mapping to explain: the
    // label stands alone and deviceSource keeps what the caller put in it.
    if (!device || device->source == PortPathSource::AsGiven)
        return PortLabel(port);
    // The number goes into the names of the variable and the key, so port 3 gives MIROLAN_COM3 or
    // /Ports/COM3.
    const int number = ctb::PortNumberOf(name);
    switch (device->source)
    {
    case PortPathSource::Environment:
        deviceSource = "device from environment MIROLAN_COM" + std::to_string(number);
        break;
    case PortPathSource::UserSetting:
        deviceSource = "device from " + SettingsFileKey("/Ports/COM" + std::to_string(number));
        break;
    default:
        deviceSource = "device by default";
        break;
    }
    return PortLabel(port) + " = " + device->path;
}
} // namespace

InterfaceParams SavedInterfaceParams(std::vector<std::string>& notes)
{
    return ResolveSaved(notes).params;
}

// Takes the same path as DescribeSettingSources, so the values used and the values described
// agree.
InterfaceParams EffectiveInterfaceParams(const LineOverrides& overrides,
                                         std::vector<std::string>& notes)
{
    return Resolve(overrides, notes).params;
}

std::vector<std::string> DescribeSettingSources(const LineOverrides& overrides)
{
    // Collected only because Resolve needs somewhere to put them. The rejected texts still show,
    // through the sources.
    std::vector<std::string> notes;
    const Resolved resolved = Resolve(overrides, notes);
    const InterfaceParams& p = resolved.params;
    const auto line = [&resolved](Field field, const std::string& name, const std::string& value,
                                  const std::string& more = {}) {
        return name + ": " + value + " (" + Described(resolved.sources[field], field) +
               (more.empty() ? "" : "; " + more) + ")";
    };
    // Indexed by the parity value, so the order must follow the ctb constants. A value outside 0
    // to 4 is printed as a number instead.
    static const char* const kParityNames[] = {"none", "odd", "even", "mark", "space"};
    const auto onOff = [](std::int32_t flag) { return std::string(flag == 1 ? "on" : "off"); };
    const auto ms = [](std::int32_t value) { return std::to_string(value) + " ms"; };
    std::string deviceSource;
    // Done before the list is built, so that deviceSource is filled when the port's line is put
    // together.
    const std::string port = PortWithDevice(p.port, deviceSource);
    return {
        line(kPort, "port", port, deviceSource),
        line(kBaud, "baud", std::to_string(p.baud)),
        line(kDataBits, "data bits", std::to_string(p.dataBits)),
        line(kParity, "parity",
             p.parity >= 0 && p.parity <= 4 ? kParityNames[p.parity] : std::to_string(p.parity)),
        line(kStopBits, "stop bits", std::to_string(p.stopBits)),
        line(kRtsCts, "RTS/CTS", onOff(p.rtsCts)),
        line(kXonXoff, "Xon/Xoff", onOff(p.xonXoff)),
        line(kOrderTimeout, "order time-out", ms(p.orderTimeout)),
        line(kWriteTimeout, "write time-out", ms(p.writeTimeout)),
        line(kReadTimeout, "read time-out", ms(p.readTimeout)),
    };
}

// Tolerates values outside the usual ones: parity beyond 0 to 4 reads "unknown parity", stop bits
// other than 2 read "1 stop bit", and a flag counts as on only when it is 1.
std::string DescribeLine(const InterfaceParams& params)
{
    static const char* const kParity[] = {"no parity", "odd parity", "even parity", "mark parity",
                                          "space parity"};
    const char* parity =
        params.parity >= 0 && params.parity <= 4 ? kParity[params.parity] : "unknown parity";
    return std::to_string(params.baud) + " baud, " + std::to_string(params.dataBits) +
           " data bits, " + parity + ", " + (params.stopBits == 2 ? "2 stop bits" : "1 stop bit") +
           ", RTS/CTS " + (params.rtsCts == 1 ? "on" : "off") + ", Xon/Xoff " +
           (params.xonXoff == 1 ? "on" : "off");
}

std::string DescribeTimeouts(const InterfaceParams& params)
{
    return "order " + std::to_string(params.orderTimeout) + " ms, write " +
           std::to_string(params.writeTimeout) + " ms, read " +
           std::to_string(params.readTimeout) + " ms";
}

std::string PortLabel(const wxString& port)
{
    const std::string text(port.mb_str(wxConvFile));
    // A nonzero number means a COM name, and the label is rebuilt from it; any other text is
    // returned unchanged.
    if (const int number = ctb::PortNumberOf(text))
        return "COM" + std::to_string(number);
    return text;
}
