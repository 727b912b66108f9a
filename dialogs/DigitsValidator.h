#pragma once

#include <wx/valtext.h>

// A text field for a whole number of milliseconds: only digits get in, typed or pasted. A paste
// that holds anything else is refused whole. Text put in by the program (a stored value) is
// shown as it is.
class DigitsValidator : public wxTextValidator
{
public:
    DigitsValidator();
    DigitsValidator(const DigitsValidator& other);
    wxObject* Clone() const override { return new DigitsValidator(*this); }
    void SetWindow(wxWindow* window) override;

private:
    void OnPaste(wxClipboardTextEvent& event);
};
