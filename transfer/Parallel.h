#pragma once

#include <functional>
#include <vector>

// Runs each job on its own thread, for transfers on several ports at once; returns when every
// job has ended, however it ended. One job runs on the caller's thread.
void RunTogether(const std::vector<std::function<void()>>& jobs);
