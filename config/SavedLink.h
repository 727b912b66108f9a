#pragma once

#include "config/InterfaceParams.h"

#include <wx/string.h>

#include <functional>
#include <optional>
#include <string>

// The serial link as the window sets it up from what the settings store holds: the dialog loads
// its controls by its rules, builds the interface parameter string from them, and the worker
// takes the time-outs by the time-out rule. mirolan-cli starts from the same.

enum class LinkField
{
    Port,
    Baud,
    DataBits,
    Parity,
    StopBits,
    RtsCts,
    XonXoff,
    OrderTimeout,
    WriteTimeout,
    ReadTimeout,
    LowLatency,
};
inline constexpr int kLinkFieldCount = 11;

// The store's key of a field: "/Settings/Baudrate".
const char* KeyOfLinkField(LinkField field);

// Where a field's value came from.
enum class LinkSource
{
    Saved,      // the saved text, read as the window reads it
    NotSaved,   // no such key: the store's default, which the window writes at start-up
    NotAnEntry, // the saved text is no entry of the dialog's list: the list's initial entry
                // (COM1 for the port)
    Unusable,   // a time-out that is not above 0: the default the worker takes for it
};

struct LinkOrigin
{
    LinkSource source = LinkSource::NotSaved;
    wxString saved;  // the saved text, when there is one
    std::string why; // why the saved text is not used, for NotAnEntry and Unusable
};

struct SavedLink
{
    // Every field but the port's device name, which is the serial kit's to give: see port.
    InterfaceParams params;
    int port = 1; // 1 to 16
    LinkOrigin origins[kLinkFieldCount];

    const LinkOrigin& Origin(LinkField field) const { return origins[static_cast<int>(field)]; }
};

// The text saved under a key, or nothing when the key is missing.
using SettingReader = std::function<std::optional<wxString>(const char* key)>;

// The link from the saved settings, each field with its origin. For example a saved baud rate
// "57600" (no blanks) is no entry, and the window keeps its initial "    4800": 4800 baud, why
// "settings file value \"57600\" is not an entry of the list; the window keeps 4800".
SavedLink ResolveSavedLink(const SettingReader& read);

// The same from the settings file, which is read and never written.
SavedLink ReadSavedLink();

// Why the saved text of a field is not used, as a note that names the entry; empty text when it
// is used or nothing is saved. For example "Baudrate: settings file value \"57600\" is not an
// entry of the list; the window keeps 4800", or "saved OrderTimeout '-5': the order time-out is
// not a positive number of milliseconds; using 1000 ms".
std::string UnusedSettingNote(const SavedLink& link, LinkField field);
