/*
 * Finds a built-in PNG by name, decodes it from memory and hands it out as a bitmap or an icon. A
 * name that is not in the table passes through as an invalid image, then an invalid bitmap, then
 * an empty icon.
 */
#include "resources/Resources.h"

#include "resources/EmbeddedPictures.h"

#include <wx/image.h>
#include <wx/mstream.h>

namespace
{
wxImage LoadPicture(const wxString& name)
{
    // The toolkit registers no PNG handler by itself; without one the picture is silently empty.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const EmbeddedPicture* p = kEmbeddedPictures; p->name; ++p)
    {
        if (name == p->name)
        {
            // The stream reads the table's bytes in place and has to outlive only the decoding.
            wxMemoryInputStream stream(p->data, p->size);
            return wxImage(stream, wxBITMAP_TYPE_PNG);
        }
    }
    return wxImage();
}
} // namespace

wxBitmap GetResourceBitmap(const wxString& name)
{
    const wxImage image = LoadPicture(name);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

wxIcon GetResourceIcon(const wxString& name)
{
    wxIcon icon;
    const wxBitmap bitmap = GetResourceBitmap(name);
    if (bitmap.IsOk())
        icon.CopyFromBitmap(bitmap);
    return icon;
}
