// Entry point of the tests that build windows: the toolkit and the application object are set
// up as the program does, but start-up itself is left to each test.
#include "tests/gui/support/GuiTest.h"
#include "tests/support/ToolkitHooks.h"

#include <wx/evtloop.h>
#include <wx/image.h>


wxIMPLEMENT_APP_NO_MAIN(DorvaneLoaderDlgApp);

void ProcessEvents()
{
    wxTheApp->ProcessPendingEvents();
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (loop && loop->Pending())
        loop->Dispatch();
    wxTheApp->ProcessIdle();
    wxTheApp->ProcessPendingEvents();
}

bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        ProcessEvents();
        if (cond())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Wait for the next event (a report from the worker wakes the loop), at most a moment.
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->DispatchTimeout(10);
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!wxEntryStart(argc, argv))
    {
        fprintf(stderr, "cannot start the toolkit (is DISPLAY set?)\n");
        return 2;
    }
    InstallToolkitTestHooks();
    int result;
    {
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        result = RUN_ALL_TESTS();
    }
    wxEntryCleanup();
    return result;
}
