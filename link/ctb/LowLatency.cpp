/*
 * Switches a serial driver to low latency after an open and undoes it before the close.
 * ApplyLowLatency sets a driver flag and, where needed, a sysfs timer, noting in a LowLatencyState
 * what it found and changed. RestoreLowLatency works from that record and touches only what it
 * marks as changed. Failures end up in the record and do not stop the open.
 */
#include "link/ctb/LowLatency.h"

#include "link/PortDiscovery.h"
#include "link/ctb/UniqueFd.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace ctb
{
namespace
{
class SystemCalls : public SerialInfoCalls
{
public:
    int Get(int fd, serial_struct& info) const override
    {
        return ::ioctl(fd, TIOCGSERIAL, &info) == 0 ? 0 : errno;
    }
    int Set(int fd, const serial_struct& info) const override
    {
        // The ioctl takes a pointer to non-const, so it gets a copy and the caller's record stays
        // untouched.
        serial_struct copy = info;
        return ::ioctl(fd, TIOCSSERIAL, &copy) == 0 ? 0 : errno;
    }
};

// Unix98 pseudo-terminal slaves have majors 136 to 143.
bool IsPseudoTerminal(int fd)
{
    struct stat st{};
    return ::fstat(fd, &st) == 0 && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

// Gives -1 for a file that cannot be read, holds no number or lies outside 0 to 255. One byte of
// the buffer is held back so that strtol finds a terminating zero; "16\n" gives 16, as text after
// the digits is ignored.
int ReadTimer(const std::string& file)
{
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    char text[16] = {};
    if (!fd || ::read(fd.get(), text, sizeof text - 1) <= 0)
        return -1;
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    return end != text && ms >= 0 && ms <= 255 ? static_cast<int>(ms) : -1;
}

bool WriteTimer(const std::string& file, int ms)
{
    const UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
    const std::string text = std::to_string(ms) + "\n";
    // A short write counts as failure too.
    return fd && ::write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}
} // namespace

const SerialInfoCalls& SystemSerialInfoCalls()
{
    static const SystemCalls calls;
    return calls;
}

std::string LatencyTimerFileOf(const std::string& devicePath)
{
    std::string name = fs::path(devicePath).filename().string();
    // A link with some other name is resolved to its node: one pointing to ttyUSB0 leads to
    // class/tty/ttyUSB0/device/latency_timer. The error_code overloads keep a missing path from
    // throwing.
    if (!IsSerialTerminalName(name))
    {
        std::error_code error;
        name = fs::canonical(devicePath, error).filename().string();
        if (error)
            return {};
    }
    const fs::path file = fs::path(SysfsRoot()) / "class/tty" / name / "device/latency_timer";
    std::error_code error;
    return fs::exists(file, error) ? file.string() : std::string();
}

LowLatencyState ApplyLowLatency(int fd, const std::string& devicePath, const SerialInfoCalls& calls)
{
    LowLatencyState state;
    state.requested = true;
    state.pseudoTerminal = IsPseudoTerminal(fd);
    state.timerFile = LatencyTimerFileOf(devicePath);
    // Read before the flag: ftdi_sio shows 1 while the flag is on, whatever the timer holds.
    if (!state.timerFile.empty())
        state.timerBefore = ReadTimer(state.timerFile);

    // The whole record is read first because Set writes all of it back; only the one flag bit may
    // differ.
    serial_struct info{};
    if (const int error = calls.Get(fd, info))
    {
        state.flag = LowLatencyState::Flag::NotTaken;
        state.flagError = error;
    }
    else if (info.flags & ASYNC_LOW_LATENCY)
        state.flag = LowLatencyState::Flag::AlreadySet;
    else
    {
        state.oldFlags = info.flags;
        info.flags |= ASYNC_LOW_LATENCY;
        state.flagError = calls.Set(fd, info);
        state.flag = state.flagError ? LowLatencyState::Flag::Refused : LowLatencyState::Flag::Set;
    }

    if (state.timerFile.empty())
        return state;
    // ftdi_sio takes the flag for a 1 ms timer; other drivers need the timer written.
    state.timerAfter = ReadTimer(state.timerFile);
    // Read again after the flag, since the flag alone may have lowered it. A timer going from 16
    // to 1 that way is not written and needs no restore; one still at 16 is written. An unreadable
    // timer (-1) is left alone, as are 0 and 1.
    if (state.timerAfter > 1)
    {
        if (WriteTimer(state.timerFile, 1))
        {
            state.timerWritten = true;
            // Read back so that the record holds what the driver really took, not what was asked
            // for.
            state.timerAfter = ReadTimer(state.timerFile);
        }
        else
            state.timerNotWritable = true;
    }
    return state;
}

void RestoreLowLatency(int fd, const LowLatencyState& state, const SerialInfoCalls& calls)
{
    // The timer first: ftdi_sio sends its own value to the adapter when the flag goes off.
    if (state.timerWritten && state.timerBefore >= 0)
        (void)WriteTimer(state.timerFile, state.timerBefore);
    // AlreadySet, Refused and NotTaken changed nothing, so the flag stays as it is.
    if (state.flag == LowLatencyState::Flag::Set)
    {
        serial_struct info{};
        if (calls.Get(fd, info) == 0)
        {
            // Starts from the flags as they are now and takes only the low-latency bit from
            // oldFlags, so other flags changed since the open survive.
            info.flags = (info.flags & ~ASYNC_LOW_LATENCY) | (state.oldFlags & ASYNC_LOW_LATENCY);
            (void)calls.Set(fd, info);
        }
    }
}
} // namespace ctb
