#include "resources/Resources.h"
#include "tests/gui/support/FrameFixture.h"

#include <wx/statbmp.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
const struct Picture
{
    const char* name;
    wxSize size;
} kPictures[] = {{"bmp_splash", {389, 269}}, {"bmp_load", {16, 16}}, {"aaaa", {32, 32}}};

// Mean difference per pixel and channel, 0 to 255, of the pictures as they cover a background
// (colour times opacity, and the opacity), so that what is fully transparent counts alike. With a
// threshold: the share of pixels, 0 to 1, that differ by more than it in some channel.
double MeanDifference(const wxImage& a, const wxImage& b, int threshold = -1)
{
    EXPECT_EQ(a.GetSize(), b.GetSize());
    if (a.GetSize() != b.GetSize() || !a.HasAlpha() || !b.HasAlpha())
        return 255;
    const int pixels = a.GetWidth() * a.GetHeight();
    double sum = 0;
    int over = 0;
    for (int i = 0; i < pixels; ++i)
    {
        const int alphaA = a.GetAlpha()[i], alphaB = b.GetAlpha()[i];
        double most = std::abs(alphaA - alphaB);
        sum += most;
        for (int c = 0; c < 3; ++c)
        {
            const double d =
                std::abs(a.GetData()[3 * i + c] * alphaA - b.GetData()[3 * i + c] * alphaB) / 255.0;
            sum += d;
            most = std::max(most, d);
        }
        over += most > threshold;
    }
    return threshold < 0 ? sum / (4.0 * pixels) : double(over) / pixels;
}

wxImage Image(const wxBitmap& bitmap)
{
    wxImage image = bitmap.ConvertToImage();
    if (!image.HasAlpha())
        image.InitAlpha();
    return image;
}
} // namespace

// Each picture comes at its size and drawn anew at twice it: halved, the large one is the small
// one; it is not the small one blown up.
TEST(Pictures, EachComesAtTwiceItsSizeDrawnAnew)
{
    for (const Picture& p : kPictures)
    {
        SCOPED_TRACE(p.name);
        const wxBitmapBundle bundle = GetResourceBundle(p.name);
        ASSERT_TRUE(bundle.IsOk());
        EXPECT_EQ(p.size, bundle.GetDefaultSize());
        EXPECT_EQ(p.size * 2, bundle.GetPreferredBitmapSizeAtScale(2.0));
        const wxImage one = Image(bundle.GetBitmap(p.size));
        const wxImage two = Image(bundle.GetBitmap(p.size * 2));
        ASSERT_EQ(p.size, one.GetSize());
        ASSERT_EQ(p.size * 2, two.GetSize());
        EXPECT_LT(MeanDifference(two.Scale(p.size.x, p.size.y, wxIMAGE_QUALITY_BOX_AVERAGE), one),
                  2);
        for (wxImageResizeQuality quality : {wxIMAGE_QUALITY_NEAREST, wxIMAGE_QUALITY_HIGH})
        {
            const wxImage blown = one.Scale(2 * p.size.x, 2 * p.size.y, quality);
            EXPECT_GT(MeanDifference(two, blown, 32), 0.005) << "blown up with quality " << quality;
        }
        // The plain bitmap is the small one.
        EXPECT_LT(MeanDifference(Image(GetResourceBitmap(p.name)), one), 0.01);
    }
}

// No square of background colour around a picture on a dark or a light theme.
TEST(Pictures, CornersAreTransparent)
{
    for (const Picture& p : kPictures)
        for (int scale : {1, 2})
        {
            const wxImage image = Image(GetResourceBundle(p.name).GetBitmap(p.size * scale));
            const int right = image.GetWidth() - 1, bottom = image.GetHeight() - 1;
            for (const wxPoint& corner : {wxPoint(0, 0), wxPoint(right, 0), wxPoint(0, bottom),
                                          wxPoint(right, bottom)})
                EXPECT_EQ(0, image.GetAlpha(corner.x, corner.y))
                    << p.name << " at " << scale << "x, corner " << corner.x << "," << corner.y;
        }
}

TEST(Pictures, TheIconComesInBothSizes)
{
    const wxIconBundle icons = GetResourceIcons("aaaa");
    ASSERT_EQ(2u, icons.GetIconCount());
    EXPECT_EQ(wxSize(32, 32), icons.GetIconByIndex(0).GetSize());
    EXPECT_EQ(wxSize(64, 64), icons.GetIconByIndex(1).GetSize());
}

TEST(Pictures, AnUnknownNameGivesNothing)
{
    EXPECT_FALSE(GetResourceBundle("bmp_none").IsOk());
    EXPECT_FALSE(GetResourceBitmap("bmp_none").IsOk());
    EXPECT_TRUE(GetResourceIcons("bmp_none").IsEmpty());
}

// The main window shows the logo drawn for the screen's scale (run once as it is and once with
// GDK_SCALE=2). (A button hands out its picture only at the small size, so the folder button is
// seen in the screenshots, not here.)
class PicturesOnScreen : public FrameFixture
{
protected:
    static int Scale()
    {
        const char* scale = std::getenv("GDK_SCALE");
        return scale && std::strcmp(scale, "2") == 0 ? 2 : 1;
    }
};

TEST_F(PicturesOnScreen, TheLogoIsDrawnForTheScale)
{
    frame->Show();
    ASSERT_TRUE(WaitUntil([&] { return frame->IsShownOnScreen(); }));
    ASSERT_EQ(Scale(), frame->GetDPIScaleFactor());
    const wxBitmap shown =
        wxDynamicCast(frame->FindWindow(MainFrm::ID_STATICBITMAP1), wxStaticBitmap)->GetBitmap();
    ASSERT_TRUE(shown.IsOk());
    const wxBitmapBundle bundle = GetResourceBundle("bmp_splash");
    EXPECT_LT(MeanDifference(Image(shown), Image(bundle.GetBitmap(wxSize(389, 269) * Scale()))),
              0.01);
}
