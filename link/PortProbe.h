#pragma once

#include "link/ctb/OpenError.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Tries to open several devices at once, each in a thread of its own, so that a device slow to
// open (a driver that takes its time, a Bluetooth link) holds up none of the others. Nothing
// waits longer than the caller says: a try that has not answered by then is left to finish on
// its own, and closes what it opened.
class PortProbe
{
public:
    using Clock = std::chrono::steady_clock;
    // Tries one device and leaves it closed again; why it did not open (None when it did).
    using Opener = std::function<ctb::OpenError(const std::string& path)>;

    // Opens with the kit's defaults and closes at once; a network port by a short connect.
    static ctb::OpenError OpenAndClose(const std::string& path);

    // Starts trying every path; an empty path answers UnknownName at once.
    explicit PortProbe(const std::vector<std::string>& paths, Opener opener = OpenAndClose);
    ~PortProbe();
    PortProbe(const PortProbe&) = delete;
    PortProbe& operator=(const PortProbe&) = delete;

    // Waits until every path has answered or the deadline has passed; true when all have.
    bool WaitUntil(Clock::time_point deadline) const;
    // The first path (by index) that has not answered yet, or -1.
    int FirstPending() const;
    // Each path's answer so far; nothing for one that has not answered.
    std::vector<std::optional<ctb::OpenError>> Answers() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
