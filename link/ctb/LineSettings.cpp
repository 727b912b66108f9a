/*
 * Turns a settings record into terminal attributes, puts them on an open descriptor and confirms
 * that the device kept them. ApplyLineSettings drives the sequence: range check, read the current
 * attributes, build the raw-mode set, write it, set a rate missing from the table, read everything
 * back. No state is kept between calls. Failures come back as an OpenError, with errno left for
 * the caller to store beside it.
 */
#include "link/ctb/LineSettings.h"

#include "link/ctb/CustomBaud.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

#include <cerrno>
#include <cstdlib>

namespace ctb
{
namespace
{
struct StandardRate
{
    unsigned int baud;
    speed_t code;
};

const StandardRate kStandardRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// The flags the record decides; the device must report back exactly these.
constexpr tcflag_t kRecordCflags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
// IXANY is not part of this mask: RawLineTermios clears it, but the read-back does not compare it.
constexpr tcflag_t kRecordIflags = IXON | IXOFF;

const StandardRate* FindStandardRate(unsigned int baud)
{
    for (const StandardRate& rate : kStandardRates)
        if (rate.baud == baud)
            return &rate;
    return nullptr;
}

tcflag_t WordLengthFlag(unsigned int wordlen)
{
    switch (wordlen)
    {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

// CMSPAR makes the parity bit constant, and PARODD then picks its value: 1 for mark, 0 for space.
tcflag_t ParityFlags(std::int32_t parity)
{
    switch (parity)
    {
    case ParityOdd:
        return PARENB | PARODD;
    case ParityEven:
        return PARENB;
    case ParityMark:
        return PARENB | CMSPAR | PARODD;
    case ParitySpace:
        return PARENB | CMSPAR;
    default:
        return 0;
    }
}

OpenError FromErrno(int error)
{
    switch (error)
    {
    case ENOTTY:
        return OpenError::NotSerial;
    case ENODEV:
    case ENXIO:
        return OpenError::Absent;
    case EIO: // hung up: the device went away while being set up
        return OpenError::Lost;
    case EINVAL:
        return OpenError::BadSettings;
    default:
        return OpenError::Other;
    }
}

bool IsPseudoTerminal(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    // The slaves of /dev/ptmx (UNIX98_PTY_SLAVE_MAJOR and the majors after it).
    const unsigned int major = ::major(st.st_rdev);
    return major >= 136 && major <= 143;
}

// A UART runs at the nearest rate its clock allows; a few per cent off still talks.
bool CloseEnough(unsigned int wanted, unsigned int actual)
{
    // The signed 64-bit difference avoids unsigned wrap-around when the actual rate is higher. For
    // 115200 the limit is 3456 either way, so 111744 to 118656 passes. An actual rate of 0, which
    // ReadOutputBaud gives on failure, never passes for a valid rate.
    return std::llabs(static_cast<long long>(wanted) - static_cast<long long>(actual)) * 100 <=
           static_cast<long long>(wanted) * 3;
}
} // namespace

// Stop bits and the handshake flags need no check, since every value of theirs has a meaning.
bool ValidLineSettings(const SerialPort_DCS& settings)
{
    return settings.baud > 0 && settings.wordlen >= 5 && settings.wordlen <= 8 &&
           settings.parity >= ParityNone && settings.parity <= ParitySpace;
}

termios RawLineTermios(termios t, const SerialPort_DCS& settings)
{
    cfmakeraw(&t);
    // CLOCAL ignores the modem status lines, so a missing carrier does not hang up the line; CREAD
    // enables the receiver.
    t.c_cflag |= CLOCAL | CREAD;
    // The old bits must go before the new ones are set, because OR alone would mix, say, a former
    // CS7 or PARODD into the new framing.
    t.c_cflag &= ~kRecordCflags;
    t.c_cflag |= WordLengthFlag(settings.wordlen) | ParityFlags(settings.parity);
    if (settings.stopbits == 2)
        t.c_cflag |= CSTOPB;
    if (settings.rtscts)
        t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~(kRecordIflags | IXANY);
    if (settings.xonxoff)
        t.c_iflag |= kRecordIflags;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
    // One byte makes the line readable; VMIN 0 would make poll report it readable forever.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;

    const StandardRate* standard =
        settings.baud > 0 ? FindStandardRate(static_cast<unsigned int>(settings.baud)) : nullptr;
    const speed_t code = standard ? standard->code : B38400;
    cfsetispeed(&t, code);
    cfsetospeed(&t, code);
    return t;
}

OpenError ApplyLineSettings(int fd, const SerialPort_DCS& settings)
{
    if (!ValidLineSettings(settings))
    {
        // No system call has failed here, so errno is set by hand; SerialPort::Open records it
        // with the error.
        errno = EINVAL;
        return OpenError::BadSettings;
    }
    const unsigned int baud = static_cast<unsigned int>(settings.baud);

    termios current{};
    if (tcgetattr(fd, &current) != 0)
        return FromErrno(errno);
    const termios t = RawLineTermios(current, settings);
    if (tcsetattr(fd, TCSANOW, &t) != 0)
        return FromErrno(errno);
    if (!FindStandardRate(baud) && !SetCustomBaud(fd, baud))
        return FromErrno(errno);

    // tcsetattr succeeds when any of the change was taken: check the rest stuck too. A
    // pseudo-terminal has no framing and always reports 8 bits without parity.
    termios back{};
    if (tcgetattr(fd, &back) != 0)
        return FromErrno(errno);
    const tcflag_t checked = IsPseudoTerminal(fd) ? kRecordCflags & ~(CSIZE | PARENB) : kRecordCflags;
    if ((back.c_cflag & checked) != (t.c_cflag & checked) ||
        (back.c_iflag & kRecordIflags) != (t.c_iflag & kRecordIflags) ||
        !CloseEnough(baud, ReadOutputBaud(fd)))
    {
        errno = EINVAL;
        return OpenError::BadSettings;
    }
    return OpenError::None;
}
} // namespace ctb
