// The program's entry point: the command line is answered first, then the toolkit creates the
// one application object.
#include "app/App.h"
#include "version/Version.h"

#include <cstdio>
#include <cstring>

wxIMPLEMENT_APP_NO_MAIN(DorvaneLoaderDlgApp);

namespace
{
const char kHelp[] = R"(Usage: mirolan-loader [OPTION]
The window of Mirolan Loader: sends memory images (*.bin, *.hex, *.s19) into a
measuring device over a serial line and downloads the device's measurement
files. Without an option it opens the window.

  -h, --help    show this text and end
  -V, --version show the program's version and end

Environment:
  MIROLAN_COMn  the device that COMn (n = 1 ... 16) stands for, for one run

Settings are kept in ~/.config/Mirolan Loader.conf (or $XDG_CONFIG_HOME).
The command-line tool mirolan-cli runs the same transfers from scripts.
)";
} // namespace

int main(int argc, char** argv)
{
    // Answered before the toolkit opens the display, so that both work without one.
    if (argc > 1)
    {
        const char* arg = argv[1];
        if (argc == 2 && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0))
        {
            std::fputs(kHelp, stdout);
            return 0;
        }
        const bool version = std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-V") == 0;
        if (argc == 2 && version)
        {
            std::fputs("mirolan-loader " MIROLAN_VERSION "\n", stdout);
            return 0;
        }
        const bool known = std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 || version;
        const char* wrong = known ? argv[2] : arg;
        std::fprintf(stderr, "mirolan-loader: unexpected argument '%s'\nTry 'mirolan-loader --help'.\n",
                     wrong);
        return 2;
    }
    return wxEntry(argc, argv);
}
