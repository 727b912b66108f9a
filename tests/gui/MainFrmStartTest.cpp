#include "app/MainFrm.h"
#include "app/StatusFields.h"
#include "dialogs/InterfaceDlg.h"
#include "tests/gui/support/GuiTest.h"
#include "tests/support/TestFiles.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/statusbr.h>

#include <cstdlib>
#include <filesystem>

namespace
{
constexpr int kClientWidth = 496;

// The window as start-up builds it, with the settings dialog as its child.
class MainFrmTest : public GuiFixture
{
protected:
    MainFrm* Build()
    {
        // A second call would overwrite the pointer, so the previous window must be destroyed
        // first. The settings dialog comes second because it needs the window as its parent.
        frame = new MainFrm(nullptr, wxID_ANY, wxDefaultPosition, wxDefaultSize);
        wxGetApp().CreateInterfaceDlg(frame);
        return frame;
    }
    void TearDown() override
    {
        // Null when a test built no window or has already seen it go.
        if (frame)
            DestroyFrame();
        GuiFixture::TearDown();
    }
    void DestroyFrame()
    {
        frame->Destroy();
        // Deletion is deferred, so wait for it before dropping the pointer. The settings dialog is
        // a top-level window too, so an empty list means that both are gone.
        ASSERT_TRUE(WaitUntil([] { return wxTopLevelWindows.empty(); }));
        frame = nullptr;
    }
    wxString Status(int field) { return frame->GetStatusBar()->GetStatusText(field); }
    wxGauge* Gauge() { return wxDynamicCast(frame->FindWindow(MainFrm::ID_GAUGE1), wxGauge); }
    // Relies on the seven memory ids being consecutive: 0 is the first bootloader, 2 the data
    // memory and 3 to 6 are E1 to E4.
    wxMenuItem* Memory(int i) { return frame->GetMenuBar()->FindItem(MainFrm::ID_MENUPAMIECB0 + i); }
    // Gives the first checked entry, or -1 if there is none.
    int CheckedMemory()
    {
        for (int i = 0; i < 7; ++i)
            if (Memory(i)->IsChecked())
                return i;
        return -1;
    }
    // Takes the jobs out, oldest first. Use it only while no worker is running, or the two would
    // compete for the same queue.
    std::vector<CZadanie> QueuedJobs()
    {
        std::vector<CZadanie> jobs;
        while (frame->GetQueue()->Stacksize() > 0)
            jobs.push_back(frame->GetQueue()->PobierzZadanie());
        return jobs;
    }

    MainFrm* frame = nullptr;
};
} // namespace

TEST_F(MainFrmTest, StartsWithItsTitleSizeMenusAndStatusTexts)
{
    Build();
    EXPECT_EQ("Mirolan Loader v0.9", frame->GetTitle());
    EXPECT_EQ(wxSize(496, 326), frame->GetClientSize());
    EXPECT_FALSE(frame->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(frame->HasFlag(wxMAXIMIZE_BOX));
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(4u, bar->GetMenuCount());
    const char* titles[] = {"File", "Memory", "Connection", "Opertions"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(titles[i], bar->GetMenuLabelText(i));
    const char* memories[] = {"Bootloader K, M, R series", "Bootloader QL series", "Data QL series",
                              "E1", "E2", "E3", "E4"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(memories[i], Memory(i)->GetItemLabelText());
    EXPECT_EQ(0, CheckedMemory());
    ASSERT_EQ(4, frame->GetStatusBar()->GetFieldsCount());
    EXPECT_EQ("Hello", Status(0));
    EXPECT_EQ("", Status(1));
    EXPECT_EQ("None", Status(2));
    EXPECT_EQ("Select file", Status(3));
    EXPECT_EQ(0, Gauge()->GetValue());
    EXPECT_EQ(100, Gauge()->GetRange());
    // Building the window queues nothing; the first jobs go out when the worker reports its start.
    EXPECT_EQ(0, frame->GetQueue()->Stacksize());
    EXPECT_TRUE(frame->GetIcon().IsOk());
}

TEST_F(MainFrmTest, RestoresTheStoredMemoryOnlyOnAnExactMatch)
{
    // The comparison is exact: a different case, a mere beginning such as "E" or an unknown text
    // falls back to the first entry.
    const std::pair<const char*, int> cases[] = {
        {"Data QL series", 2}, {"E4", 6}, {"data ql series", 0}, {"None", 0}, {"", 0}, {"E", 0}};
    for (const auto& [stored, checked] : cases)
    {
        // Has to be set anew before each build, because destroying the previous window saved its
        // own checked memory under this key.
        wxGetApp().SetParam("/Settings/Memory", stored);
        Build();
        EXPECT_EQ(checked, CheckedMemory()) << stored;
        DestroyFrame();
    }
}

TEST_F(MainFrmTest, SavesTheCheckedMemoryWhenDestroyed)
{
    Build();
    wxCommandEvent choose(wxEVT_MENU, MainFrm::ID_MENUPAMIECE3);
    frame->GetEventHandler()->ProcessEvent(choose);
    EXPECT_EQ(5, CheckedMemory());
    // Choosing a memory changes only the menu; the store keeps its old value until the window is
    // destroyed.
    EXPECT_EQ("Bootloader K, M, R series", wxGetApp().GetParam("/Settings/Memory"));
    DestroyFrame();
    EXPECT_EQ("E3", wxGetApp().GetParam("/Settings/Memory"));
}

TEST_F(MainFrmTest, StartReportQueuesMemoryProtocolAndInterface)
{
    wxGetApp().SetParam("/Settings/Memory", "Data QL series");
    Build();
    // Posts the start report in the worker's place. No thread is running, so the three replies
    // stay in the queue to be examined.
    frame->GetQueue()->Raportuj(CZadanie::CMD_THREAD_STARTED, wxString(), 1);
    ASSERT_TRUE(WaitUntil([&] { return frame->GetQueue()->Stacksize() == 3; }));
    const std::vector<CZadanie> jobs = QueuedJobs();
    // Stops the test here if the count is wrong, since the lines below index the vector.
    ASSERT_EQ(3u, jobs.size());
    EXPECT_EQ(CZadanie::CMD_SET_MEMORY, jobs[0].GetCode());
    EXPECT_EQ("Data QL series", jobs[0].GetText());
    EXPECT_EQ(CZadanie::CMD_SET_PROTOCOL, jobs[1].GetCode());
    EXPECT_EQ("LONG", jobs[1].GetText());
    EXPECT_EQ(CZadanie::CMD_SET_INTERFACE, jobs[2].GetCode());
    EXPECT_EQ(wxGetApp().GetInterfaceDlg()->PobierzParametryInterfejsu("COM"), jobs[2].GetText());
}

TEST_F(MainFrmTest, RunsTheWorkerAndClosesOnlyAfterItsLastReport)
{
    wxGetApp().SetParam("/Settings/Memory", "E2");
    Build();
    frame->Show();
    // From here a real thread takes the jobs, so the test watches the window and leaves the queue
    // alone.
    frame->UruchomWatek();
    // The worker reports its start after a second; the window answers with the memory.
    ASSERT_TRUE(WaitUntil([&] { return Status(1) == "E2"; }));
    // Changed just before closing, so the value checked at the end can only be this late choice,
    // not the restored E2.
    wxCommandEvent choose(wxEVT_MENU, MainFrm::ID_MENUPAMIECT0);
    frame->GetEventHandler()->ProcessEvent(choose);
    frame->Close();
    // Closing only queued the exit: the window is still there until the worker answers.
    EXPECT_FALSE(wxTopLevelWindows.empty());
    ASSERT_TRUE(WaitUntil([] { return wxTopLevelWindows.empty(); }));
    // The window destroyed itself after the worker's last report; clearing the pointer keeps
    // TearDown from destroying it again.
    frame = nullptr;
    EXPECT_EQ("Bootloader QL series", wxGetApp().GetParam("/Settings/Memory"));
}

// Every text the window shows most is whole in its field with the font in use; a longer one is
// cut with "..." and whole in the field's tooltip.
TEST_F(MainFrmTest, StatusTextsFitTheirFieldsOrAreCutWithATooltip)
{
    Build();
    frame->Show();
    wxStatusBar* bar = frame->GetStatusBar();
    const wxString tooLong = "POM001.txt: Data error, and a good deal more than any field holds";
    // The bar decides what it cuts only when it paints: wait for each paint.
    auto cut = [bar](int field) { return bar->GetField(field).IsEllipsized(); };
    // Measures with the bar's own font, so the widths match what it draws.
    wxClientDC dc(bar);
    dc.SetFont(bar->GetFont());
    for (int field = 0; field < 4; ++field)
    {
        wxRect rect;
        ASSERT_TRUE(bar->GetFieldRect(field, rect));
        for (const wxString& text : UsualStatusTexts(field))
        {
            SCOPED_TRACE(text.utf8_string());
            // The long text goes in first, and the test waits until it is cut. Otherwise "not cut"
            // could be the state left by the previous text, before the new one was painted.
            frame->SetStatusText(tooLong, field);
            ASSERT_TRUE(WaitUntil([&] { return cut(field); }));
            frame->SetStatusText(text, field);
            EXPECT_TRUE(WaitUntil([&] { return !cut(field); }, std::chrono::seconds(3)));
            EXPECT_LT(dc.GetTextExtent(text).GetWidth(), rect.GetWidth());
        }
    }
    EXPECT_EQ(kClientWidth, bar->GetSize().GetWidth());

    // GTK asks the bar for a field's tooltip as the mouse rests on it: the whole text of a field
    // that was cut.
    EXPECT_TRUE(bar->HasFlag(wxSTB_SHOW_TIPS));
    EXPECT_TRUE(bar->HasFlag(wxSTB_ELLIPSIZE_END));
    // The status text stays whole even when its display is cut, which is what allows the tooltip
    // to show all of it.
    frame->SetStatusText(tooLong, 0);
    EXPECT_TRUE(WaitUntil([&] { return cut(0); }));
    EXPECT_EQ(tooLong, bar->GetStatusText(0));
}

// GTK's default theme draws a gauge as a thin line: the bar must fill most of its height.
TEST_F(MainFrmTest, TheGaugeIsABarOfItsHeight)
{
    Build();
    frame->Show();
    wxGauge* gauge = Gauge();
    // At the full value the bar reaches across the middle column, where the rows are counted.
    gauge->SetValue(100);
    // In screen coordinates, because the pixels are copied from the screen itself.
    const wxRect area(gauge->GetScreenPosition(), gauge->GetSize());
    // Rows in the middle column that differ clearly from the window's background.
    auto drawnRows = [&] {
        wxBitmap shot(area.GetWidth(), area.GetHeight());
        {
            // The inner block ends the memory DC, and with it its hold on the bitmap, before the
            // bitmap is converted.
            wxMemoryDC memory(shot);
            wxScreenDC screen;
            memory.Blit(0, 0, area.GetWidth(), area.GetHeight(), &screen, area.x, area.y);
        }
        const wxImage image = shot.ConvertToImage();
        const wxColour back = frame->GetBackgroundColour();
        int rows = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
        {
            const int x = image.GetWidth() / 2;
            // Sums the differences of the three channels, and more than 60 counts as drawn.
            // Against a background of 240,240,240 a pixel of 200,230,235 differs by 55 and does
            // not count.
            const int difference = std::abs(image.GetRed(x, y) - back.Red()) +
                                   std::abs(image.GetGreen(x, y) - back.Green()) +
                                   std::abs(image.GetBlue(x, y) - back.Blue());
            rows += difference > 60 ? 1 : 0;
        }
        return rows;
    };
    // Kept outside the lambda so that the failure message can show the last count.
    int rows = 0;
    // Takes a new picture on every try, since painting lags behind SetValue. Four rows may be
    // missing: a gauge 20 pixels high needs 16 drawn.
    EXPECT_TRUE(WaitUntil([&] { return (rows = drawnRows()) >= area.GetHeight() - 4; },
                          std::chrono::seconds(3)))
        << rows << " of " << area.GetHeight() << " rows drawn";
}

// A large theme font: nothing is made smaller than it; the window grows so that the menu titles
// and every field's usual texts are whole, and the logo and gauge keep their room. Run with the
// theme font of MIROLAN_THEME_POINTS, alone: GTK reads its settings once, when first asked.
TEST_F(MainFrmTest, ALargeThemeFontWidensTheWindowInsteadOfShrinkingTexts)
{
    const char* points = std::getenv("MIROLAN_THEME_POINTS");
    if (!points)
        GTEST_SKIP() << "run by gui_main_window_large_font";
    const std::string gtk = std::string(std::getenv("XDG_CONFIG_HOME")) + "/gtk-3.0";
    std::filesystem::create_directories(gtk);
    WriteFile(gtk + "/settings.ini", std::string("[Settings]\ngtk-font-name = Sans ") + points + "\n");
    Build();
    frame->Show();
    wxStatusBar* bar = frame->GetStatusBar();
    const int themePoints = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize();
    ASSERT_EQ(std::atoi(points), themePoints);
    EXPECT_EQ(themePoints, bar->GetFont().GetPointSize());
    EXPECT_GT(frame->GetClientSize().GetWidth(), kClientWidth);
    EXPECT_EQ(326, frame->GetClientSize().GetHeight());
    EXPECT_LE(frame->GetMenuBar()->GetBestSize().GetWidth(), frame->GetClientSize().GetWidth());
    wxClientDC dc(bar);
    dc.SetFont(bar->GetFont());
    for (int field = 0; field < 4; ++field)
    {
        wxRect rect;
        ASSERT_TRUE(bar->GetFieldRect(field, rect));
        for (const wxString& text : UsualStatusTexts(field))
            EXPECT_LT(dc.GetTextExtent(text).GetWidth(), rect.GetWidth()) << text;
    }
    // The logo whole and centred, the gauge across the whole width below it.
    wxWindow* logo = frame->FindWindow(MainFrm::ID_STATICBITMAP1);
    const int width = frame->GetClientSize().GetWidth();
    EXPECT_NEAR(width - logo->GetRect().GetRight() - 1, logo->GetPosition().x, 1);
    EXPECT_EQ(width, Gauge()->GetSize().GetWidth());
    EXPECT_GE(Gauge()->GetPosition().y, logo->GetRect().GetBottom());
}
