// The window with a settings folder that cannot be made: it works with what it has, and its
// status field says why, once.
#include "app/MainFrm.h"
#include "config/UserConfigFile.h"
#include "tests/gui/support/GuiTest.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestFiles.h"

#include <wx/statusbr.h>

#include <fstream>

TEST(WindowSettingsNote, AFolderThatCannotBeMadeIsSaidOnceAndTheSettingsStillHold)
{
    TempHome home;
    // Below a plain file no folder can be made, not even by root.
    const std::string file = home.Path() + "/file";
    WriteFile(file, "a file");
    const ScopedEnv config("XDG_CONFIG_HOME", (file + "/config").c_str());
    TakeUserConfigNote(); // nothing left from before
    DorvaneLoaderDlgApp& app = wxGetApp();
    app.CreateConfig();
    MainFrm* frame = new MainFrm(nullptr, wxID_ANY, wxDefaultPosition, wxDefaultSize);
    app.CreateInterfaceDlg(frame);

    app.SetParam("/Settings/ListFolder", "/srv/data");
    EXPECT_EQ("/srv/data", app.GetParam("/Settings/ListFolder"));
    EXPECT_EQ("15000", app.GetParam("/Settings/WriteTimeout"));
    const std::string status = frame->GetStatusBar()->GetStatusText(0).utf8_string();
    EXPECT_EQ(0u, status.find("The settings file " + file + "/config/Mirolan Loader.conf cannot be written ("))
        << status;

    frame->SetStatusText("Ready", 0);
    app.SetParam("/Settings/ListFolder", "/srv/other");
    EXPECT_EQ("Ready", frame->GetStatusBar()->GetStatusText(0));

    frame->Destroy();
    EXPECT_TRUE(WaitUntil([] { return wxTopLevelWindows.empty(); }));
    app.DeleteConfig();
    EXPECT_EQ("", TakeUserConfigNote());
}
