/*
 * Looks up a PNG built into the program by name and decodes it into a bitmap, a bundle or a set of
 * icons. The three public functions all go through LoadBitmap, which calls LoadPicture. Nothing is
 * cached, so each call decodes again.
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
            // The stream reads the table's bytes in place; decoding makes the image's own pixels,
            // so it may outlive the stream.
            wxMemoryInputStream stream(p->data, p->size);
            return wxImage(stream, wxBITMAP_TYPE_PNG);
        }
    }
    return wxImage();
}

wxBitmap LoadBitmap(const wxString& name)
{
    const wxImage image = LoadPicture(name);
    // wxBitmap must not be built from an invalid image: wxWidgets asserts on that.
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

const char* const kDouble = "@2x";
} // namespace

wxBitmap GetResourceBitmap(const wxString& name)
{
    return LoadBitmap(name);
}

wxBitmapBundle GetResourceBundle(const wxString& name)
{
    const wxBitmap normal = LoadBitmap(name);
    if (!normal.IsOk())
        return wxBitmapBundle();
    const wxBitmap large = LoadBitmap(name + kDouble);
    return large.IsOk() ? wxBitmapBundle::FromBitmaps(normal, large)
                        : wxBitmapBundle::FromBitmap(normal);
}

wxIconBundle GetResourceIcons(const wxString& name)
{
    wxIconBundle icons;
    for (const wxString& each : {name, name + kDouble})
    {
        const wxBitmap bitmap = LoadBitmap(each);
        // A size that is absent is left out, so an unknown name gives an empty bundle.
        if (!bitmap.IsOk())
            continue;
        wxIcon icon;
        icon.CopyFromBitmap(bitmap);
        icons.AddIcon(icon);
    }
    return icons;
}
