#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace ctb
{
// Programs such as minicom claim a port with a lock file, LCK..NAME in the lock folder, that
// holds their process id: as text (usually ten characters, right-aligned, and a newline) or, in
// old programs, as four bytes. We only read them: our own claim is flock and TIOCEXCL, which
// go with the descriptor and are never left behind by a program that crashed, so we write none.
struct UucpLockHolder
{
    pid_t pid = 0;
    std::string program; // from /proc/PID/comm; empty when that cannot be read
};

// MIROLAN_LOCK_DIR when set, else /var/lock.
std::string UucpLockFolder();

// The lock file's name for a device: symbolic links resolved (a /dev/serial/by-id link locks the
// real ttyUSB0), the path below /dev with each '/' turned into '_' (/dev/pts/3: LCK..pts_3), as
// the programs that lock name it; outside /dev the base name.
std::string UucpLockName(const std::string& devicePath);

// Who holds the device by a lock file: nobody when there is none, when its process is gone
// (the lock is stale, and not ours to remove), when it cannot be read or holds no process id,
// or when it is this process's own.
std::optional<UucpLockHolder> UucpLockHolderOf(const std::string& devicePath);

// "in use by process 1234 (minicom)"; without the name when it is not known.
std::string UucpLockText(const UucpLockHolder& holder);
} // namespace ctb
