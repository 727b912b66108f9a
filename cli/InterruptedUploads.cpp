/*
 * Keeps tables of running uploads and downloads that a signal handler can read, and reports them
 * on standard error when a stop signal arrives. A watch object claims a free slot, fills it and
 * marks it Live; its destructor frees it again. OnStop prints a line for each Live slot, removes
 * the registered files, calls the handler that was installed before and raises the signal again.
 * Since a signal can interrupt the program at any point, the texts lie ready in fixed buffers
 * behind lock-free flags.
 */
#include "cli/InterruptedUploads.h"

#include "transfer/UploadEnd.h"
#include "protocol/RemovedOnStop.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace
{
// Filling marks a slot that is claimed but not yet readable: other watches pass it by and the
// handler skips it.
enum SlotState : int
{
    Free,
    Filling,
    Live
};
// What the handler needs of one upload, in plain buffers handed over by the flag.
struct Slot
{
    // Live is stored with release after the other fields are written and loaded with acquire in
    // OnStop, so a handler that sees Live also sees those fields.
    std::atomic<int> state{Free};
    // The handler calls through this pointer while the slot is Live, so the protocol must outlive
    // its UploadWatch. The byte counts are thus read when the signal comes, not when the upload
    // starts.
    const CProtocol* protocol = nullptr;
    char prefix[96];
    char memory[96];
    std::uint64_t total = 0;
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the flags");
Slot g_slots[32];

// A download's line, whole: what becomes of its target does not change while it runs.
struct DownloadSlot
{
    std::atomic<int> state{Free};
    char line[640];
};
DownloadSlot g_downloads[32];

struct sigaction g_previous[std::size(kStopSignals)];

void Copy(char* to, std::size_t capacity, const std::string& from)
{
    // A longer text is cut to capacity - 1 bytes, 95 for a prefix, to leave room for the
    // terminating null.
    const std::size_t length = std::min(from.size(), capacity - 1);
    std::memcpy(to, from.data(), length);
    to[length] = '\0';
}

// Adds no terminating null and stops at capacity - 1. In OnStop that is at most 511 of 512
// characters, which leaves a place for the newline.
void Append(char* line, std::size_t& length, std::size_t capacity, const char* text)
{
    while (*text && length + 1 < capacity)
        line[length++] = *text++;
}

void WriteAll(const char* data, std::size_t count)
{
    // write may take just part of the data, so the loop goes on from where it stopped. Any error
    // but an interruption ends it, as the handler has nowhere to report one.
    while (count > 0)
    {
        const ssize_t done = ::write(STDERR_FILENO, data, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return;
        data += done;
        count -= static_cast<std::size_t>(done);
    }
}

void OnStop(int signal, siginfo_t* info, void* context)
{
    const int saved = errno;
    for (const Slot& slot : g_slots)
    {
        if (slot.state.load(std::memory_order_acquire) != Live)
            continue;
        char end[256];
        FormatUploadEnd(end, sizeof end, slot.memory, slot.protocol->ImageTouched(),
                        slot.protocol->ImageBytesConfirmed(), slot.total);
        char line[512];
        std::size_t length = 0;
        Append(line, length, sizeof line, "mirolan-cli: ");
        Append(line, length, sizeof line, slot.prefix);
        Append(line, length, sizeof line, "upload interrupted: ");
        Append(line, length, sizeof line, end);
        line[length++] = '\n';
        WriteAll(line, length);
    }
    for (const DownloadSlot& slot : g_downloads)
        if (slot.state.load(std::memory_order_acquire) == Live)
            WriteAll(slot.line, std::strlen(slot.line));
    RemoveRegisteredFilesNow();
    errno = saved;

    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
    {
        if (kStopSignals[i] != signal)
            continue;
        const struct sigaction& previous = g_previous[i];
        // SA_SIGINFO tells which of the two handler members is valid. SIG_DFL and SIG_IGN are
        // markers and must not be called.
        if (previous.sa_flags & SA_SIGINFO)
        {
            if (previous.sa_sigaction)
                previous.sa_sigaction(signal, info, context);
        }
        else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)
            previous.sa_handler(signal);
    }
    // SA_RESETHAND restored the default action: once this handler returns, the signal (raised
    // here or by the previous handler, held until then) ends the process.
    ::raise(signal);
}
} // namespace

void ReportInterruptedUploadsOnSignals()
{
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
    {
        const int signal = kStopSignals[i];
        struct sigaction old;
        if (::sigaction(signal, nullptr, &old) != 0)
            continue;
        // Left ignored when it was (nohup, a background job): catching it would end the process.
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN)
            continue;
        // Saved before OnStop is installed, because the signal may come right after that. A second
        // call of this function would save OnStop as its own predecessor, and it would then call
        // itself without end.
        g_previous[i] = old;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = OnStop;
        // One report, whichever of them comes next.
        sigemptyset(&action.sa_mask);
        for (int other : kStopSignals)
            sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_SIGINFO | SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

UploadWatch::UploadWatch(const CProtocol& protocol, const std::string& prefix,
                         const std::string& memory, std::uint64_t total)
{
    for (int i = 0; i < static_cast<int>(std::size(g_slots)); ++i)
    {
        // Set anew for each slot, because a failed exchange overwrites it with the state it found.
        // With all 32 slots taken m_slot stays -1: the upload runs unreported and the destructor
        // has nothing to free.
        int expected = Free;
        if (g_slots[i].state.compare_exchange_strong(expected, Filling))
        {
            Slot& slot = g_slots[i];
            slot.protocol = &protocol;
            Copy(slot.prefix, sizeof slot.prefix, prefix);
            Copy(slot.memory, sizeof slot.memory, memory);
            slot.total = total;
            slot.state.store(Live, std::memory_order_release);
            m_slot = i;
            return;
        }
    }
}

UploadWatch::~UploadWatch()
{
    if (m_slot >= 0)
        g_slots[m_slot].state.store(Free, std::memory_order_release);
}

DownloadWatch::DownloadWatch(const std::string& prefix, const std::string& what,
                             const std::string& left)
{
    for (int i = 0; i < static_cast<int>(std::size(g_downloads)); ++i)
    {
        int expected = Free;
        if (g_downloads[i].state.compare_exchange_strong(expected, Filling))
        {
            DownloadSlot& slot = g_downloads[i];
            // Put together here because a signal handler must not allocate. With a buffer of 640,
            // the text is cut to 638 characters; the newline makes 639 and the null fills the last
            // byte.
            std::string line = "mirolan-cli: " + prefix + what + " interrupted: " + left;
            // A line cut short still ends as one.
            line.resize(std::min(line.size(), sizeof slot.line - 2));
            line += '\n';
            Copy(slot.line, sizeof slot.line, line);
            slot.state.store(Live, std::memory_order_release);
            m_slot = i;
            return;
        }
    }
}

DownloadWatch::~DownloadWatch()
{
    if (m_slot >= 0)
        g_downloads[m_slot].state.store(Free, std::memory_order_release);
}
