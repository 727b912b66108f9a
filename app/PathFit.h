#pragma once

#include <wx/string.h>

#include <functional>

// path as it fits room pixels, given a measure of a text's width: whole when it fits, else
// "..." and as many of its last folders as fit, always with the whole file name:
// ".../run7/fw.bin". A name that is too long by itself is shown whole all the same: the bar
// cuts its end, and its tooltip has the path.
wxString PathToFit(const wxString& path, int room, const std::function<int(const wxString&)>& width);
