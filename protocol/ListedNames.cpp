/*
 * Sorts names, in the order they are added, into those taken and those refused, and words the
 * refusals for display. A listed name passes RefusalOf first and then the clash check in AddIfNew;
 * an asked name goes straight to the latter. Clashes are judged by saved file name, so of two that
 * meet the earlier one wins.
 */
#include "protocol/ListedNames.h"

#include "protocol/DeviceText.h"
#include "protocol/LongProtocol.h"

namespace
{
const char kTxt[] = ".txt";

wxString Shown(const wxString& name)
{
    return wxString::FromAscii(ShownDeviceText(CLongProtocol::ToBytes(name)).c_str());
}

wxString Quoted(const wxString& name)
{
    return "'" + Shown(name) + "'";
}

bool IsControl(wxUniChar c)
{
    return c < 0x20 || c == 0x7F;
}
} // namespace

wxString SavedFileName(const wxString& name)
{
    return name.Contains(".") ? name : name + kTxt;
}

wxString RefusalOf(const wxString& name)
{
    if (name.Contains("/"))
        return "a '/' would lead out of the folder";
    // Tested ahead of the leading dot, which would otherwise claim both names with a different
    // reason.
    if (name == "." || name == "..")
        return "names a folder, not a file";
    if (name.StartsWith("."))
        return "begins with '.': a hidden file";
    for (const wxUniChar c : name)
        if (IsControl(c))
            return "holds a control byte";
    return wxString();
}

wxString LeftOutText(const RefusedName& refused)
{
    return "Left out " + Quoted(refused.name) + " (" + refused.reason + ")";
}

wxString LeftOutText(const LeftOutNames& names, std::size_t most)
{
    wxString text;
    std::size_t shown = 0;
    for (; shown < names.first.size() && shown < most; ++shown)
        text += shown == 0 ? LeftOutText(names.first[shown])
                           : ", " + Quoted(names.first[shown].name) + " (" +
                                 names.first[shown].reason + ")";
    if (shown == 0)
        return wxString::Format("Left out %zu names", names.count);
    // With 150 refused, 100 kept and most at 3, three are spelled out and this adds "and 147
    // more".
    if (names.count > shown)
        text += wxString::Format(" and %zu more", names.count - shown);
    return text;
}

wxString LeftOutMoreText(std::size_t count)
{
    return wxString::Format("Left out %zu more names", count);
}

void ListedNames::AddListed(const wxString& name)
{
    if (name.empty())
    {
        // Blank names skip the clash check: each would be saved as ".txt", so the second would be
        // refused.
        m_taken.Add(name);
        return;
    }
    const wxString refusal = RefusalOf(name);
    if (!refusal.empty())
        return Refuse(name, refusal);
    AddIfNew(name);
}

void ListedNames::AddAsked(const wxString& name)
{
    AddIfNew(name);
}

void ListedNames::MoveTakenInto(wxArrayString& list)
{
    list.Clear();
    list.swap(m_taken);
}

void ListedNames::AddIfNew(const wxString& name)
{
    const wxString saved = SavedFileName(name);
    const bool added = saved.length() != name.length();
    // Bytes, not wxStrings, and no copy of the name: kept for every name of a long list.
    const auto [first, isNew] = m_saved.emplace(CLongProtocol::ToBytes(saved), added);
    if (isNew)
    {
        m_taken.Add(name);
        return;
    }
    // emplace left the first entry as it was, so the flag tells how the earlier name was written.
    // "A" then "A.txt" both save as "A.txt": the flag is true and four characters come off, giving
    // "A". The other way round nothing is cut.
    const wxString earlier = first->second ? saved.Left(saved.length() - (sizeof kTxt - 1)) : saved;
    Refuse(name, "same file as " + Quoted(earlier) + ": " + Shown(saved));
}

void ListedNames::Refuse(const wxString& name, const wxString& reason)
{
    ++m_refused.count;
    if (m_refused.first.size() < LeftOutNames::kKept)
        m_refused.first.push_back({name, reason});
}
