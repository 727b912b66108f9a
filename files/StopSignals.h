#pragma once

#include <signal.h>

#include <cstddef>
#include <string>

// What a stop signal (SIGINT, SIGTERM, SIGHUP) that ends the process must not leave behind or
// unsaid: the temporaries of downloads and the command line's private copies, and a line on
// standard error for each transfer under way. One registry for all of them, which the signal
// handler walks.

// The stop signals, in the order handlers are installed for them.
inline constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// For processes that a signal may end (the command-line tool); once is enough, again changes
// nothing. On a stop signal the registered reports are written to standard error, the
// registered files removed, then the signal takes its default effect. A signal the process
// ignores stays ignored (nohup, a background job).
void HandleStopSignals();

// Registers path for removal; returns its slot, or -1 when all 64 are taken (the file then still
// works, only a signal would leave it behind) or the path is too long.
int RemoveOnStop(const std::string& path);
// Forgets a slot (-1 is ignored). Unlink the file before: a signal in between then finds nothing.
void ForgetOnStop(int slot);

// A line the handler writes for something under way, made when the signal comes.
class StopReport
{
public:
    // Puts the line, with its '\n', into line (capacity bytes) and returns its length. Runs in
    // the signal handler: async-signal-safe calls only, no allocation.
    virtual std::size_t Format(char* line, std::size_t capacity) const noexcept = 0;

protected:
    ~StopReport() = default;
};

// Registers report, which must outlive its registration; the slot, or -1 when all 32 are taken.
int ReportOnStop(const StopReport& report);
// Forgets a report's slot (-1 is ignored) before the report goes.
void ForgetReportOnStop(int slot);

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
