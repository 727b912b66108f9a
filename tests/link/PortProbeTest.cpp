/*
 * Tests a probe that tries to open several paths side by side and collects one answer per path, in
 * the order given. The caller waits up to a deadline, then reads the answers so far; a path still
 * being tried has an empty one. A try may outlast the probe that started it, so whatever an opener
 * uses must be owned by the opener itself.
 */
#include "link/PortProbe.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// Holds back the tries of one path until released.
struct Hold
{
    std::mutex mutex;
    std::condition_variable released;
    // Guarded by mutex. Because Wait tests it as its predicate, a Release that comes first is not
    // lost and a spurious wake-up does no harm.
    bool free = false;
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [this] { return free; });
    }
    void Release()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            free = true;
        }
        released.notify_all();
    }
};
} // namespace

TEST(PortProbe, APathThatHangsHoldsUpNoOtherAndTheWaitEndsAtItsDeadline)
{
    PtyPair first, second;
    // Shared and captured by value, because the hanging try still uses both after the probe is
    // destroyed.
    auto hold = std::make_shared<Hold>();
    auto closedAfterwards = std::make_shared<std::atomic<bool>>(false);
    const PortProbe::Opener opener = [hold, closedAfterwards](const std::string& path) {
        if (path == "/hangs")
        {
            hold->Wait();
            *closedAfterwards = true;
            return ctb::OpenError::None;
        }
        return PortProbe::OpenAndClose(path);
    };
    auto probe = std::make_unique<PortProbe>(
        std::vector<std::string>{first.SlavePath(), "/hangs", "/nonexistent/port", "",
                                 second.SlavePath()},
        opener);
    // False means the deadline passed with a path unanswered. The other four must have answered
    // within these 50 ms although the second hangs.
    EXPECT_FALSE(probe->WaitUntil(PortProbe::Clock::now() + 50ms));
    EXPECT_EQ(1, probe->FirstPending());
    const auto answers = probe->Answers();
    ASSERT_EQ(5u, answers.size());
    EXPECT_EQ(ctb::OpenError::None, answers[0]);
    EXPECT_FALSE(answers[1].has_value());
    EXPECT_EQ(ctb::OpenError::Absent, answers[2]);
    EXPECT_EQ(ctb::OpenError::UnknownName, answers[3]);
    EXPECT_EQ(ctb::OpenError::None, answers[4]);

    // Given up on: the probe goes, the try finishes on its own later.
    probe.reset();
    // Released only after the probe is gone: a destructor that waited for its tries would block
    // forever on the line above.
    hold->Release();
    for (int i = 0; i < 1000 && !*closedAfterwards; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(*closedAfterwards);
}

TEST(PortProbe, AnswersAsSoonAsEveryPathHas)
{
    PtyPair port;
    const PortProbe probe({port.SlavePath(), "/nonexistent/port"});
    EXPECT_TRUE(probe.WaitUntil(PortProbe::Clock::now() + 5s));
    // No index is pending, as opposed to the 1 reported above for the hanging path.
    EXPECT_EQ(-1, probe.FirstPending());
    EXPECT_EQ(ctb::OpenError::None, probe.Answers()[0]);
    // Left closed: it opens again.
    EXPECT_EQ(ctb::OpenError::None, PortProbe::OpenAndClose(port.SlavePath()));
}
