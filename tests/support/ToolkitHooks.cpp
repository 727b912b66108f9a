/*
 * Routes toolkit logging to standard error and turns toolkit assertions into test failures
 * reported at the asserting file and line.
 */
#include "tests/support/ToolkitHooks.h"

#include "files/FileNames.h"

#include <gtest/gtest.h>

#include <wx/debug.h>
#include <wx/log.h>

void InstallToolkitTestHooks()
{
    UseByteExactFileNames();
    // SetActiveTarget hands back the former target, which is then the caller's to delete.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
        ADD_FAILURE_AT(file.utf8_str(), line)
            << "toolkit assertion in " << func << ": " << cond << " " << msg;
    });
}
