#include "resources/Resources.h"

wxBitmap GetResourceBitmap(const wxString&)
{
    return wxBitmap(); // pictures to come
}

wxIcon GetResourceIcon(const wxString&)
{
    return wxIcon();
}
