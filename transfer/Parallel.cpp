#include "transfer/Parallel.h"

#include <wx/strconv.h>
#include <wx/string.h>

#include <thread>

namespace
{
// The toolkit makes its shared converters on first use, unguarded: they are made here, before
// the threads use them.
void MakeConvertersBeforeThreads()
{
    const wxMBConv* const converters[] = {&wxConvISO8859_1,     &wxConvUTF8, &wxConvLibc,
                                          &wxConvLocal,         &wxConvFile,
                                          &wxConvWhateverWorks};
    for (const wxMBConv* conv : converters)
        wxString("x", *conv).mb_str(*conv);
}

// Joins every thread it was given, however the scope is left.
class Threads
{
public:
    Threads() = default;
    ~Threads()
    {
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }
    Threads(const Threads&) = delete;
    Threads& operator=(const Threads&) = delete;
    void Start(const std::function<void()>& run) { m_threads.emplace_back(run); }

private:
    std::vector<std::thread> m_threads;
};
} // namespace

void RunTogether(const std::vector<std::function<void()>>& jobs)
{
    if (jobs.size() == 1)
    {
        jobs.front()();
        return;
    }
    MakeConvertersBeforeThreads();
    Threads threads;
    for (const std::function<void()>& job : jobs)
        threads.Start(job);
}
