// mirolan-cli: the loader's transfers from the command line.
#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "cli/HelpText.h"
#include "files/FileNames.h"
#include "files/StopSignals.h"
#include "version/Version.h"

#include <wx/init.h>
#include <wx/log.h>

#include <clocale>
#include <cstdio>

int main(int argc, char** argv)
{
    // File names on disk follow the user's locale.
    std::setlocale(LC_CTYPE, "");
    // A script reading the names and paths gets each as soon as it is known.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok)
    {
        std::fprintf(stderr, "mirolan-cli: %s\n%s\n", parsed.error.c_str(),
                     UsageHint(parsed.options.command).c_str());
        return EXIT_USAGE;
    }
    if (parsed.options.help)
    {
        std::fputs(HelpText(parsed.options.command).c_str(), stdout);
        return EXIT_OK;
    }
    if (parsed.options.version)
    {
        std::fputs("mirolan-cli " MIROLAN_VERSION "\n", stdout);
        return EXIT_OK;
    }

    wxInitializer toolkit;
    if (!toolkit.IsOk())
    {
        std::fprintf(stderr, "mirolan-cli: the toolkit cannot start\n");
        return EXIT_TRANSFER_FAILED;
    }
    // Nobody is there to answer a dialog: say it and go on.
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond,
                          const wxString& msg) {
        std::fprintf(stderr, "mirolan-cli: internal check failed at %s:%d: %s %s\n",
                     file.utf8_str().data(), line, cond.utf8_str().data(), msg.utf8_str().data());
    });
    UseByteExactFileNames();
    // Ctrl+C says what an interrupted transfer left and removes the temporaries.
    HandleStopSignals();
    return RunCommand(parsed.options);
}
