#include "app/BarGauge.h"

#include <string>

BarGauge::BarGauge(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos,
                   const wxSize& size, long style, const wxString& name)
    : wxGauge(parent, id, range, pos, size, style, wxDefaultValidator, name)
{
#ifdef __WXGTK3__
    // The trough and the bar in it take the height given, less a pixel of border each side.
    const std::string css = "trough, progress { min-height: " +
                            std::to_string(std::max(1, size.GetHeight() - 2)) + "px; }";
    GTKApplyCssStyle(css.c_str());
#endif
}

void BarGauge::Pulse()
{
    m_pulsing = true;
    wxGauge::Pulse();
}

void BarGauge::SetValue(int value)
{
    m_pulsing = false;
    wxGauge::SetValue(value);
}
