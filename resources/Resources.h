#pragma once

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>

// The pictures built into the program, looked up by name: "bmp_splash", "bmp_load", "aaaa".
// An unknown name gives an invalid bitmap, bundle or icon.
wxBitmap GetResourceBitmap(const wxString& name);
// The picture at its own size and drawn anew at twice it, so HiDPI screens get it sharp.
wxBitmapBundle GetResourceBundle(const wxString& name);
// The icon at both its sizes, for window managers that pick one.
wxIconBundle GetResourceIcons(const wxString& name);
