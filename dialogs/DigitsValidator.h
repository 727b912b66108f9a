#pragma once

#include <wx/validate.h>

class wxClipboardTextEvent;
class wxKeyEvent;

// A text field for a whole number of milliseconds: only digits get in, typed or pasted. A paste
// that holds anything else is refused whole. Keys with Alt or Ctrl pass (mnemonics, shortcuts).
// Text put in by the program (a stored value) is shown as it is.
class DigitsValidator : public wxValidator
{
public:
    DigitsValidator();
    DigitsValidator(const DigitsValidator& other);
    wxObject* Clone() const override { return new DigitsValidator(*this); }
    void SetWindow(wxWindow* window) override;
    // Nothing to check or carry: the dialog reads the field itself.
    bool Validate(wxWindow*) override { return true; }
    bool TransferToWindow() override { return true; }
    bool TransferFromWindow() override { return true; }

private:
    void OnChar(wxKeyEvent& event);
    void OnPaste(wxClipboardTextEvent& event);
};
