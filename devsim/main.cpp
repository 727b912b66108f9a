// mirolan-devsim: a simulated measuring device on a pseudo-terminal (see --help).
#include "devsim/Log.h"
#include "devsim/Options.h"
#include "devsim/Pty.h"
#include "devsim/Simulator.h"
#include "devsim/Storage.h"
#include "version/Version.h"

#include <signal.h>
#include <sys/prctl.h>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "mirolan-devsim: %s\nTry 'mirolan-devsim --help'.\n", error.c_str());
        return 2;
    }
    if (options.help)
    {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version)
    {
        std::fputs("mirolan-devsim " MIROLAN_VERSION "\n", stdout);
        return 0;
    }
    // A reader that went away must not end the device: writes fail instead.
    ::signal(SIGPIPE, SIG_IGN);
    // Paced bytes are due to the microsecond; the default slack of 50 us would make every wake-up
    // on the line's clock, and so every reply, that much late.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    Log log;
    log.SetVerbose(options.verbose);
    if (!options.logFile.empty() && !log.OpenFile(options.logFile, error))
    {
        log.Error("log file: " + error);
        return 1;
    }
    Storage storage(options.dir, options.listHidden);
    if (!storage.Prepare(error) || (options.demo && !storage.FillDemo(log, error)))
    {
        log.Error("storage: " + error);
        return 1;
    }
    try
    {
        Pty pty;
        PtyLink link;
        if (!options.link.empty() && !link.Create(options.link, pty.SlavePath(), error))
        {
            log.Error("--link: " + error);
            return 1;
        }
        Simulator simulator(options, log, storage, pty);
        // The first line of output is what whoever started the device waits for.
        std::printf("%s\n", pty.SlavePath().c_str());
        std::fflush(stdout);
        log.Info("serving on " + pty.SlavePath() +
                 (options.link.empty() ? std::string() : " (link " + options.link + ")") +
                 (options.mode == Options::Mode::Block ? ", block bootloader only" : ", every memory") +
                 (storage.Enabled() ? ", storage " + options.dir : ", no storage"));
        return simulator.Run();
    }
    catch (const std::exception& failure)
    {
        log.Error(failure.what());
        return 1;
    }
}
