#pragma once

#include <chrono>

class LinkStop;

namespace net
{
using Clock = std::chrono::steady_clock;

// What WaitFor returns when the stop was raised, whatever else came.
constexpr int kStopped = -2;

// The stop's descriptor, -1 for none.
int StopFd(const LinkStop* stop);

// Waits for events on fd until deadline, or until stopFd (-1: none) is readable. The events that
// came (0 when the deadline passed), kStopped, or -1 on a failure other than an interruption.
int WaitFor(int fd, short events, Clock::time_point deadline, int stopFd);

// start + ms; Clock::time_point::max() for kNoTimeLimit.
Clock::time_point DeadlineAfter(Clock::time_point start, unsigned int ms);
} // namespace net
