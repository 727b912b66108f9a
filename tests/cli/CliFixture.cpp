#include "tests/cli/CliFixture.h"

#include <algorithm>
#include <filesystem>

void CliDeviceTest::StartDevice(const std::vector<std::string>& options)
{
    m_device = std::make_unique<DevSim>(options);
}

std::map<std::string, std::string> CliDeviceTest::Com1() const
{
    return {{"MIROLAN_COM1", m_device->SlavePath()}};
}

std::unique_ptr<CliChild> CliDeviceTest::Start(std::vector<std::string> args,
                                               std::map<std::string, std::string> env,
                                               const CliStreams& streams)
{
    // Generous for a device that answers within a millisecond, short enough for a fast suite:
    // the file list alone waits three order time-outs for its end. Under the thread sanitizer
    // both sides run many times slower, and a pause between two pieces of a record must stay
    // shorter than the wait that would end the file there.
#if defined(__SANITIZE_THREAD__)
    static const std::vector<std::string> kFast = {"--order-timeout", "1000", "--write-timeout",
                                                   "2000", "--read-timeout", "1000"};
#else
    static const std::vector<std::string> kFast = {"--order-timeout", "200", "--write-timeout",
                                                   "2000", "--read-timeout", "200"};
#endif
    // Goes in after the first argument, the command word, so that time-outs the test gives come
    // later and win.
    args.insert(args.begin() + (args.empty() ? 0 : 1), kFast.begin(), kFast.end());
    // insert keeps an existing key, so a MIROLAN_COM1 passed by the test stays.
    if (m_device)
        env.insert({"MIROLAN_COM1", m_device->SlavePath()});
    return std::make_unique<CliChild>(args, env, streams);
}

CliResult CliDeviceTest::Run(std::vector<std::string> args, std::map<std::string, std::string> env)
{
    return Start(std::move(args), std::move(env))->Wait();
}

CliResult CliDeviceTest::Run(std::vector<std::string> args, std::map<std::string, std::string> env,
                             const CliStreams& streams)
{
    return Start(std::move(args), std::move(env), streams)->Wait();
}

std::vector<std::string> CliDeviceTest::FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order; tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}
