#include "link/LinkStop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

LinkStop::LinkStop() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void LinkStop::Raise()
{
    if (m_raised.exchange(true) || !m_fd)
        return;
    // Never read back: the descriptor stays readable, so every later poll sees it too.
    const std::uint64_t one = 1;
    (void)!::write(m_fd.get(), &one, sizeof one);
}
