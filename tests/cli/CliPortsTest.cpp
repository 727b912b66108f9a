// "ports": each of COM1 to COM16 with its device and whether it can be used.
#include "tests/cli/CliRun.h"

#include "link/ctb/SerialPort.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace
{
std::string Escaped(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

TEST(CliPorts, ShowsEachPortsDeviceAndState)
{
    TempHome home;
    TempDir work;
    PtyPair free, held;
    ctb::SerialPort holder;
    ASSERT_GE(holder.Open(held.SlavePath().c_str()), 0);

    std::map<std::string, std::string> env;
    for (int n = 1; n <= 16; ++n)
        env["MIROLAN_COM" + std::to_string(n)] = work.Path() + "/tty" + std::to_string(n);
    env["MIROLAN_COM2"] = free.SlavePath();
    env["MIROLAN_COM12"] = held.SlavePath();

    const CliResult r = RunCli({"ports"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    const auto line = [&](int n, const std::string& device, const char* state) {
        return std::regex("(^|\n)COM" + std::to_string(n) + " +" + Escaped(device) +
                          " \\(MIROLAN_COM" + std::to_string(n) + "\\) +" + state + "\n");
    };
    EXPECT_TRUE(std::regex_search(r.out, line(2, free.SlavePath(), "present"))) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, line(12, held.SlavePath(), "busy"))) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, line(1, work.Path() + "/tty1", "absent"))) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, line(16, work.Path() + "/tty16", "absent"))) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 16);

    // The probe left the free port free.
    ctb::SerialPort after;
    EXPECT_GE(after.Open(free.SlavePath().c_str()), 0);
}
} // namespace
