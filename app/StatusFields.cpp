#include "app/StatusFields.h"

#include <wx/dcclient.h>
#include <wx/statusbr.h>
#include <wx/tooltip.h>

#include <algorithm>

namespace
{
constexpr int kFields = 4;
// Room the bar keeps around a field's text: its border and the text's margins.
constexpr int kPadding = 12;
constexpr int kSmallestPoints = 6;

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
              "No selected file"})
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

void FitStatusFields(wxStatusBar* bar, int width)
{
    int widths[kFields] = {};
    for (;;)
    {
        int sum = 0;
        for (int field = 0; field < kFields; ++field)
            sum += widths[field] = Widest(bar, UsualStatusTexts(field));
        wxFont font = bar->GetFont();
        if (sum <= width || font.GetPointSize() <= kSmallestPoints)
            break;
        font.SetPointSize(font.GetPointSize() - 1);
        bar->SetFont(font);
    }
    widths[kFields - 1] = -1; // the rest, for the chosen file
    bar->SetFieldsCount(kFields, widths);
}

StatusBarWithResult::StatusBarWithResult(wxWindow* parent, wxWindowID id, long style,
                                         const wxString& name)
    : wxStatusBar(parent, id, style, name)
{
    Bind(wxEVT_MOTION, &StatusBarWithResult::OnMotion, this);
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
    if (!m_tipSet && m_sentence.empty())
        return;
    const wxString tip = TipAt(GetFieldFromPoint(event.GetPosition()));
    if (!m_tipSet || tip != GetToolTipText())
        SetToolTip(tip);
    m_tipSet = true;
}
