// Entry point of the tests that need no display: the toolkit's base library set up, then the tests.
#include <gtest/gtest.h>

#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 2;
    // A failed assertion or logged error must not wait for anyone: print it and go on.
    wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
        ADD_FAILURE_AT(file.utf8_str(), line)
            << "toolkit assertion in " << func << ": " << cond << " " << msg;
    });
    return RUN_ALL_TESTS();
}
