#include "app/StatusFields.h"

#include "app/PathFit.h"

#include <wx/dcclient.h>
#include <wx/statusbr.h>
#include <wx/tooltip.h>

#include <algorithm>

namespace
{
constexpr int kFields = 4;
// Room the bar keeps around a field's text: its border and the text's margins.
constexpr int kPadding = 12;
constexpr int kPathField = kFields - 1;

int Widest(wxStatusBar* bar, const wxArrayString& texts)
{
    wxClientDC dc(bar);
    dc.SetFont(bar->GetFont());
    int widest = 0;
    for (const wxString& text : texts)
        widest = std::max(widest, dc.GetTextExtent(text).GetWidth());
    return widest + kPadding;
}
} // namespace

wxArrayString UsualStatusTexts(int field)
{
    wxArrayString texts;
    switch (field)
    {
    case 0:
        for (const char* text :
             {"Hello", "Upload in progress...", "Download in progress...", "Success", "SOH error",
              "Ex error", "File error", "Data error", "No C", "EOT error", "End error", "ENQ error",
              "No selected file", "No files chosen"})
            texts.Add(text);
        break;
    case 1:
        for (const char* text : {"Bootloader K, M, R series", "Bootloader QL series",
                                 "Data QL series", "E1", "E2", "E3", "E4", "None"})
            texts.Add(text);
        break;
    case 2:
        texts.Add("None");
        break;
    default:
        texts.Add("Select file");
        break;
    }
    return texts;
}

int FitStatusFields(wxStatusBar* bar)
{
    int widths[kFields] = {};
    int sum = 0;
    for (int field = 0; field < kFields; ++field)
        sum += widths[field] = Widest(bar, UsualStatusTexts(field));
    widths[kPathField] = -1; // the rest, for the chosen file
    bar->SetFieldsCount(kFields, widths);
    return sum;
}

StatusBarWithResult::StatusBarWithResult(wxWindow* parent, wxWindowID id, long style,
                                         const wxString& name)
    : wxStatusBar(parent, id, style, name)
{
    Bind(wxEVT_MOTION, &StatusBarWithResult::OnMotion, this);
    Bind(wxEVT_SIZE, &StatusBarWithResult::OnSize, this);
}

StatusBarWithResult::~StatusBarWithResult() = default;

void StatusBarWithResult::SetResultSentence(const wxString& sentence)
{
    m_sentence = sentence;
}

wxString StatusBarWithResult::TipAt(int field) const
{
    if (field == 0 && !m_sentence.empty())
        return m_sentence;
    if (field == kPathField && !m_path.empty())
        return m_path;
    // The toolkit shows a cut field whole by itself; an uncut one says its own text again, since
    // the bar's one tooltip, once set, cannot be taken back without losing the cut fields' ones.
    return field >= 0 && field < GetFieldsCount() ? GetStatusText(field) : wxString();
}

void StatusBarWithResult::DoSetToolTip(wxToolTip* tip)
{
    wxWindow::DoSetToolTip(tip);
}

void StatusBarWithResult::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    // Nothing of ours until there is something to say: the toolkit's own tips stay alone.
    if (!m_tipSet && m_sentence.empty() && (m_path.empty() || GetStatusText(kPathField) == m_path))
        return;
    const wxString tip = TipAt(GetFieldFromPoint(event.GetPosition()));
    if (!m_tipSet || tip != GetToolTipText())
        SetToolTip(tip);
    m_tipSet = true;
}

void StatusBarWithResult::ShowPath(const wxString& path)
{
    m_path = path;
    FitPath();
}

void StatusBarWithResult::OnSize(wxSizeEvent& event)
{
    event.Skip();
    FitPath();
}

void StatusBarWithResult::FitPath()
{
    if (m_path.empty() || GetFieldsCount() <= kPathField)
        return;
    wxRect rect;
    if (!GetFieldRect(kPathField, rect))
        return;
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const wxString shown = PathToFit(m_path, rect.GetWidth() - kPadding, [&dc](const wxString& text) {
        return dc.GetTextExtent(text).GetWidth();
    });
    if (shown != GetStatusText(kPathField))
        SetStatusText(shown, kPathField);
}
