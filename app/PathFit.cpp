#include "app/PathFit.h"

wxString PathToFit(const wxString& path, int room, const std::function<int(const wxString&)>& width)
{
    if (width(path) <= room)
        return path;
    // Cut only where a folder begins, so that no name is shown in part.
    size_t cut = path.find('/', 1);
    wxString best;
    while (cut != wxString::npos)
    {
        const wxString shown = "..." + path.Mid(cut);
        best = shown;
        if (width(shown) <= room)
            return shown;
        cut = path.find('/', cut + 1);
    }
    return best.empty() ? path : best;
}
