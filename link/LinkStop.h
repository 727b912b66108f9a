#pragma once

#include "files/UniqueFd.h"

#include <atomic>

// Cuts the link's waits short from another thread. Once raised, every read or write wait of a
// port that watches it ends at once, and so does every wait begun later: it stays raised.
class LinkStop
{
public:
    // Without a descriptor (none left) nothing ever wakes a wait: the waits run their time.
    LinkStop();
    LinkStop(const LinkStop&) = delete;
    LinkStop& operator=(const LinkStop&) = delete;

    // Any thread, any number of times.
    void Raise();
    bool Raised() const { return m_raised.load(); }
    // Readable once raised, for a poll beside the port's own descriptor; -1 when there is none.
    int Fd() const { return m_fd.get(); }

private:
    files::UniqueFd m_fd;
    std::atomic<bool> m_raised{false};
};
