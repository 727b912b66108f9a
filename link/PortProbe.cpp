/*
 * Runs one opener call per path on its own detached thread and gathers the results in one slot per
 * path. The constructor starts the threads; WaitUntil, FirstPending and Answers then look at the
 * slots under the mutex the threads write under. The block with the slots is owned jointly by the
 * probe and its threads, so it lives until the last of them lets go.
 */
#include "link/PortProbe.h"

#include "link/PortFactory.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

// An empty slot means still pending; OpenError::None is an answer like the others. The vector gets
// its full size before the first thread starts and keeps it, so index i stays valid.
struct PortProbe::Shared
{
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<std::optional<ctb::OpenError>> answers;
};

ctb::OpenError PortProbe::OpenAndClose(const std::string& path)
{
    return ProbePort(path);
}

PortProbe::PortProbe(const std::vector<std::string>& paths, Opener opener)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->answers.resize(paths.size());
    const auto answer = [](const std::shared_ptr<Shared>& shared, std::size_t i,
                           ctb::OpenError error) {
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->answers[i] = error;
        }
        shared->answered.notify_all();
    };
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        if (paths[i].empty())
        {
            answer(m_shared, i, ctb::OpenError::UnknownName);
            continue;
        }
        try
        {
            // Detached: the thread keeps what it needs alive by itself, so that a caller who
            // stops waiting is not held up by a try that never returns.
            std::thread([shared = m_shared, i, path = paths[i], opener, answer] {
                answer(shared, i, opener(path));
            }).detach();
        }
        catch (const std::system_error&)
        {
            // No thread started, so nobody else would fill this slot and WaitUntil would run to
            // its deadline.
            answer(m_shared, i, ctb::OpenError::Other);
        }
    }
}

PortProbe::~PortProbe() = default;

bool PortProbe::WaitUntil(Clock::time_point deadline) const
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    // The condition is tested before sleeping and again at the deadline: no paths at all gives
    // true at once.
    return m_shared->answered.wait_until(lock, deadline, [this] {
        for (const auto& answer : m_shared->answers)
            if (!answer)
                return false;
        return true;
    });
}

int PortProbe::FirstPending() const
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    for (std::size_t i = 0; i < m_shared->answers.size(); ++i)
        if (!m_shared->answers[i])
            return static_cast<int>(i);
    return -1;
}

std::vector<std::optional<ctb::OpenError>> PortProbe::Answers() const
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->answers;
}
