#pragma once

#include <wx/arrstr.h>
#include <wx/statusbr.h>

// The status bar's fields: message, memory, "None", chosen file.
// The texts each field shows most: every one of them must be whole in its field.
wxArrayString UsualStatusTexts(int field);

// Divides width among the four fields so that each field's usual texts are whole, the last field
// taking the rest; where even the smallest sensible widths do not fit, the bar's font is made
// smaller until they do. Longer texts are cut with "..." by the bar, whole in its tooltip.
void FitStatusFields(wxStatusBar* bar, int width);

// The window's status bar. Besides the whole text of a field the bar cut, its tooltip over field
// 0 tells what the last result means, while one that failed stands there: "E1 holds a partial
// image (1280 of 4096 bytes): run the upload again".
class StatusBarWithResult : public wxStatusBar
{
public:
    StatusBarWithResult(wxWindow* parent, wxWindowID id, long style, const wxString& name);
    ~StatusBarWithResult() override;

    // Empty text: nothing more to say (a success).
    void SetResultSentence(const wxString& sentence);
    // The tooltip the bar shows over field.
    wxString TipAt(int field) const;

protected:
    // The bar sets its tooltips itself; the base refuses them where it shows cut texts.
    void DoSetToolTip(wxToolTip* tip) override;

private:
    void OnMotion(wxMouseEvent& event);

    wxString m_sentence;
    bool m_tipSet = false;
};
