#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

// The pictures built into the program, looked up by name: "bmp_splash", "bmp_load", "aaaa".
// An unknown name gives an invalid bitmap.
wxBitmap GetResourceBitmap(const wxString& name);
wxIcon GetResourceIcon(const wxString& name);
