#include "transfer/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

// Several jobs each run once, each on a thread of its own, and all have ended on return.
TEST(RunTogether, SeveralJobsEachOnItsOwnThreadAllEndedOnReturn)
{
    std::mutex guard;
    std::set<std::thread::id> threads;
    std::atomic<int> ended{0};
    std::vector<std::function<void()>> jobs;
    for (int i = 0; i < 3; ++i)
        jobs.push_back([&] {
            {
                const std::lock_guard<std::mutex> lock(guard);
                threads.insert(std::this_thread::get_id());
            }
            ++ended;
        });
    RunTogether(jobs);
    EXPECT_EQ(ended, 3);
    EXPECT_EQ(threads.size(), 3u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(RunTogether, OneJobRunsOnTheCallersThread)
{
    std::thread::id ran;
    RunTogether({[&ran] { ran = std::this_thread::get_id(); }});
    EXPECT_EQ(ran, std::this_thread::get_id());
}
