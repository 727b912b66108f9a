#pragma once

#include <wx/arrstr.h>
#include <wx/statusbr.h>

// The status bar's fields: message, memory, "None", chosen file.
// The texts each field shows most: every one of them must be whole in its field.
wxArrayString UsualStatusTexts(int field);

// Gives the first three fields the width their usual texts need whole in the bar's font, the last
// field the rest, and returns the width the bar needs for all four: the window grows to it rather
// than shrink the theme's font. Longer texts are cut with "..." by the bar, whole in its tooltip.
int FitStatusFields(wxStatusBar* bar);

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
    // The chosen file in the last field: as much of its path's end as fits, again whenever the
    // field's width changes; the whole path in the field's tooltip.
    void ShowPath(const wxString& path);

protected:
    // The bar sets its tooltips itself; the base refuses them where it shows cut texts.
    void DoSetToolTip(wxToolTip* tip) override;

private:
    void OnMotion(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void FitPath();

    wxString m_sentence;
    wxString m_path;
    bool m_tipSet = false;
};
