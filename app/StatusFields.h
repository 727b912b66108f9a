#pragma once

#include <wx/arrstr.h>

class wxStatusBar;

// The status bar's fields: message, memory, "None", chosen file.
// The texts each field shows most: every one of them must be whole in its field.
wxArrayString UsualStatusTexts(int field);

// Divides width among the four fields so that each field's usual texts are whole, the last field
// taking the rest; where even the smallest sensible widths do not fit, the bar's font is made
// smaller until they do. Longer texts are cut with "..." by the bar, whole in its tooltip.
void FitStatusFields(wxStatusBar* bar, int width);
