// Entry point of the tests that need no display: the toolkit's base library set up, then the tests.
#include "tests/support/ToolkitHooks.h"

#include <gtest/gtest.h>

#include <wx/init.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 2;
    InstallToolkitTestHooks();
    return RUN_ALL_TESTS();
}
