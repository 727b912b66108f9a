#pragma once

#include <wx/gdicmn.h>

#include <vector>

class wxWindow;

// A window of a dialog drawn at fixed places, at its drawn place and size (wxDefaultSize: the
// size its text needs). column 0 keeps the drawn x; windows of one column above 0 line up at
// the same x, which is never left of any of their drawn ones.
struct DrawnWindow
{
    wxWindow* window;
    wxPoint pos;
    wxSize size;
    int column;
};
using DrawnRow = std::vector<DrawnWindow>; // left to right

// Puts the rows (top to bottom) at their drawn places as far as the windows fit there at the
// dialog's font. A window that needs more room than drawn gets it, and what lies to its right
// or below moves on, so that texts are whole and nothing overlaps. The client size the rows
// need, at least drawnClient.
wxSize FitDrawnRows(const std::vector<DrawnRow>& rows, const wxSize& drawnClient);
