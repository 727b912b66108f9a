#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

// The names of the device's file list as files in the folder the user chose: the file name each
// is saved under, and the names that are not offered at all, with why. One rule for the window
// and mirolan-cli, which say the same words. Names are the device's bytes, one a character.

// The file a listed name is saved as: ".txt" added when the name has no dot.
wxString SavedFileName(const wxString& name);

// Why the device's name must not become a file in the folder, or empty when it may: a '/' would
// lead out of it, "." and ".." name folders, a leading '.' would make a hidden file (a device could
// plant a shell's start-up file), and a control byte (below 0x20, or 0x7F) has no business in a
// file name. A blank name is none of these (it names no file at all: the readers pass over it).
wxString RefusalOf(const wxString& name);

struct RefusedName
{
    wxString name;   // as the device sent it
    wxString reason; // what RefusalOf says, or the name before it that is saved as the same file
};

// The names left out of one list: the first of them with why, and how many in all. A list may
// hold 65,536 names; the reasons of all of them are not kept.
struct LeftOutNames
{
    static constexpr std::size_t kKept = 100;
    std::vector<RefusedName> first;
    std::size_t count = 0;
    bool empty() const { return count == 0; }
};

// "Left out 'NAME' (REASON)", the name escaped for display.
wxString LeftOutText(const RefusedName& refused);
// Several names on one line: the first `most` of them (of those kept), then how many more.
wxString LeftOutText(const LeftOutNames& names, std::size_t most);
// "Left out COUNT more names": those after the ones said one by one.
wxString LeftOutMoreText(std::size_t count);

// Names taken in order, sorted into those that may be fetched and those refused. Two names saved
// as one file would fetch into it twice: the second is refused.
class ListedNames
{
public:
    // A name of the device's list: refused for RefusalOf's reasons too. Blank names are taken as
    // they come, each in its place.
    void AddListed(const wxString& name);
    // A name the user asked for: only one saved as the file of a name before is refused.
    void AddAsked(const wxString& name);

    const wxArrayString& Taken() const { return m_taken; }
    // Hands the names taken over to list, in place of what it held.
    void MoveTakenInto(wxArrayString& list);
    const LeftOutNames& Refused() const { return m_refused; }

private:
    void AddIfNew(const wxString& name);
    void Refuse(const wxString& name, const wxString& reason);

    wxArrayString m_taken;
    LeftOutNames m_refused;
    // Each saved file name's bytes, and whether ".txt" was added to the name taken for it.
    std::unordered_map<std::string, bool> m_saved;
};
