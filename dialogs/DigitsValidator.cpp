#include "dialogs/DigitsValidator.h"

#include <wx/clipbrd.h>
#include <wx/textctrl.h>

DigitsValidator::DigitsValidator() : wxTextValidator(wxFILTER_DIGITS) {}

DigitsValidator::DigitsValidator(const DigitsValidator& other) : wxTextValidator(other) {}

void DigitsValidator::SetWindow(wxWindow* window)
{
    wxTextValidator::SetWindow(window);
    if (window)
        window->Bind(wxEVT_TEXT_PASTE, &DigitsValidator::OnPaste, this);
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
    // Not skipped: the paste does not happen.
    if (text.empty() || text.find_first_not_of("0123456789") != wxString::npos)
        return;
    event.Skip();
}
