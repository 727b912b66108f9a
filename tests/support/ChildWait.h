#pragma once

#include <sys/types.h>

// Waits up to timeoutMs for the child pid to end and reaps it. pidFd (from pidfd_open, or -1)
// lets the wait sleep on the process; without it only an already-ended child is seen. Returns
// true once reaped, with status its exit status (-1 when a signal ended it).
bool WaitForChild(pid_t pid, int pidFd, int timeoutMs, int& status);
// The same, with the status as waitpid gives it: tells which signal ended the child.
bool WaitForChildRaw(pid_t pid, int pidFd, int timeoutMs, int& rawStatus);
