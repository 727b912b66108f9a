// -v says what the open did for the adapter's latency, once a run, and what turned it off.
#include "tests/cli/CliFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST_F(CliDeviceTest, VerboseSaysWhatTheOpenDidForLatency)
{
    StartDevice();
    std::filesystem::create_directory(WorkPath("out"));
    const struct
    {
        std::vector<std::string> args;
        const char* saved; // the settings file's LowLatency, or null for none
        std::string said;  // the one latency line, or empty for none
    } cases[] = {
        // A fetch opens the port for the list and for every file: still one line.
        {{"fetch", "-v", "--dir", WorkPath("out")}, nullptr,
         "latency: the driver does not take ASYNC_LOW_LATENCY (a pseudo-terminal)"},
        {{"list", "-v", "--no-low-latency"}, nullptr, "latency: off (--no-low-latency)"},
        {{"list", "-v"}, "0",
         "latency: off (settings file " + ConfigFile() + ", key /Settings/LowLatency)"},
        {{"list", "-v", "--no-low-latency"}, "1", "latency: off (--no-low-latency)"},
        {{"list", "-v"}, "1",
         "latency: the driver does not take ASYNC_LOW_LATENCY (a pseudo-terminal)"},
        {{"list"}, "0", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args[0] + " " + c.args.back() + ", saved " + (c.saved ? c.saved : "none"));
        std::filesystem::remove(ConfigFile());
        if (c.saved)
        {
            std::filesystem::create_directories(std::filesystem::path(ConfigFile()).parent_path());
            std::ofstream(ConfigFile()) << "[Settings]\nLowLatency=" << c.saved << "\n";
        }
        const CliResult r = Run(c.args);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(c.said.empty() ? 0u : 1u, Count(r.err, "latency: ")) << r.err;
        if (!c.said.empty())
        {
            EXPECT_EQ(1u, Count(r.err, "mirolan-cli: " + c.said + "\n")) << r.err;
        }
    }
}
