#include "dialogs/DigitsValidator.h"

#include <wx/clipbrd.h>
#include <wx/event.h>
#include <wx/window.h>

DigitsValidator::DigitsValidator()
{
    Bind(wxEVT_CHAR, &DigitsValidator::OnChar, this);
}

DigitsValidator::DigitsValidator(const DigitsValidator& other) : wxValidator(other)
{
    Bind(wxEVT_CHAR, &DigitsValidator::OnChar, this);
}

void DigitsValidator::SetWindow(wxWindow* window)
{
    wxValidator::SetWindow(window);
    if (window)
        window->Bind(wxEVT_TEXT_PASTE, &DigitsValidator::OnPaste, this);
}

void DigitsValidator::OnChar(wxKeyEvent& event)
{
    const int key = event.GetUnicodeKey();
    // Editing and moving keys, and Alt or Ctrl with any key, are not text.
    if (key == WXK_NONE || key < WXK_SPACE || key == WXK_DELETE ||
        (event.GetModifiers() & (wxMOD_ALT | wxMOD_CONTROL)) || (key >= '0' && key <= '9'))
        event.Skip();
    // Otherwise not skipped: the character does not get in.
}

void DigitsValidator::OnPaste(wxClipboardTextEvent& event)
{
    wxString text;
    if (wxTheClipboard->Open())
    {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText();
        wxTheClipboard->Close();
    }
    if (text.empty() || text.find_first_not_of("0123456789") != wxString::npos)
        return; // not skipped: the paste does not happen
    event.Skip();
}
