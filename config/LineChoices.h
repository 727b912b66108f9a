#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>

// The lists of the interface settings dialog: their entries exactly as shown and stored (the
// baud rates' leading blanks are part of them), the entry each list starts on, and what an entry
// stands for in the interface parameter string. The window and mirolan-cli both go by these.
enum class LineList
{
    Baud,
    DataBits,
    Parity,
    StopBits,
};

// The parity codes of the interface parameter string, those of the serial line setting. The
// dialog offers the first three; the command line all five.
enum ParityCode : std::int32_t
{
    kParityNone = 0,
    kParityOdd = 1,
    kParityEven = 2,
    kParityMark = 3,
    kParitySpace = 4,
};

// The parities' names by code, as the command line takes and says them: "none" ... "space".
inline constexpr std::size_t kParityCount = 5;
extern const char* const kParityNames[kParityCount];
// The name of code, or null for a code that is none.
const char* ParityName(std::int32_t code);

// The entries of a list, in order.
wxArrayString EntriesOf(LineList list);
// The entry a list starts on, before anything is loaded: "    4800", "8", "None", "1".
int InitialEntryOf(LineList list);

// The loading rule of every drop-down list: the entry whose whole text is the stored value,
// letter case aside, blanks significant; -1 (wxNOT_FOUND) for none, which leaves a list's
// selection as it is.
int FindEntry(const wxArrayString& entries, const wxString& stored);
int FindEntry(LineList list, const wxString& stored);

// What entry n stands for in the interface parameter string: the baud rate and the data bits
// by the number rule ("  57600" gives 57600), the parity code, the stop bits by position ("1"
// gives 1, "2" gives 2). With no entry (n out of range) 0.
std::int32_t ValueOfEntry(LineList list, int n);

// The check boxes: on exactly for the stored text "1"; stored as "1" or "0".
bool FlagOfText(const wxString& stored);
wxString TextOfFlag(bool on);

// The port list's entries are "COM1" to "COM16", as far as present. The port an entry's text
// stands for, letter case aside ("com3" gives 3); 0 for a text that is no entry ("COM17",
// " COM3", "\\.\com3", "ttyUSB0").
int PortOfEntry(const wxString& text);
inline constexpr int kPortEntries = 16;
