#pragma once

#include <wx/gauge.h>

// The progress gauge, drawn as a bar of its whole height: GTK 3's default theme draws a gauge as
// a line a few pixels high, too thin to see a transfer move.
class BarGauge : public wxGauge
{
public:
    BarGauge(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos, const wxSize& size,
             long style, const wxString& name);

    void Pulse() override;
    void SetValue(int value) override;
    // Between a Pulse and the next SetValue: the gauge shows activity, not a share of a whole.
    bool IsPulsing() const { return m_pulsing; }

private:
    bool m_pulsing = false;
};
