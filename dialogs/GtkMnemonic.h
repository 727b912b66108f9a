#pragma once

class wxStaticText;
class wxWindow;

// Makes the label's mnemonic (its "&" letter) move the keyboard focus to target, as a GTK label
// does for the control it names. Without it GTK finds no control for a label and only beeps.
void SetMnemonicTarget(wxStaticText* label, wxWindow* target);
