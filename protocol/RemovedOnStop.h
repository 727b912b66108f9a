#pragma once

#include "link/ctb/UniqueFd.h"

#include <signal.h>

#include <string>

// Files that a stop signal (SIGINT, SIGTERM, SIGHUP) ending the process must not leave behind:
// the temporaries of downloads and the command line's private copies. One table for all of
// them, which a signal handler may walk.

// The stop signals, in the order handlers are installed for them.
inline constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Registers path; returns its slot, or -1 when all 64 are taken (the file then still works, only
// a signal would leave it behind) or the path is too long.
int RemoveOnStop(const std::string& path);
// Forgets a slot (-1 is ignored). Unlink the file before: a signal in between then finds nothing.
void ForgetOnStop(int slot);
// Removes every registered file. Only async-signal-safe calls, errno kept: for a handler.
void RemoveRegisteredFilesNow();

// Holds the stop signals off this thread while it lives: between making a file and registering
// it a signal would leave the file unknown to the handler.
class StopSignalsHeld
{
public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t m_old;
};

// How a private temporary file is made.
enum class TemporaryName
{
    // Without a name where the file system allows it (O_TMPFILE): nothing of it is left however
    // the process ends, SIGKILL included. Elsewhere as Named.
    NoneWherePossible,
    // Under a name made from a mkostemp pattern, registered for removal on a stop signal.
    Named,
};

// A temporary file of this process alone (mode 0600), open for reading and writing.
struct TemporaryFile
{
    ctb::UniqueFd fd;
    std::string path; // its name; empty when it has none
    int slot = -1;    // its registration (RemoveOnStop), -1 for none
};

// Makes one in folder; pattern: the name a named one gets, in folder, ending in "XXXXXX". False
// with errno set when it cannot be made.
bool MakeTemporaryFile(const std::string& folder, std::string pattern, TemporaryName how,
                       TemporaryFile& made);
