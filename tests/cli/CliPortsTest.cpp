// "ports": each of COM1 to COM16 with its device and whether it can be used.
#include "tests/cli/CliRun.h"

#include "link/ctb/SerialPort.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// "COM2   /dev/pts/3 (MIROLAN_COM2)   present" read as its words.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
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
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 16u) << r.out;
    const auto expected = [&](int n, const std::string& device, const char* state) {
        const std::string port = "COM" + std::to_string(n);
        return std::vector<std::string>{port, device, "(MIROLAN_" + port + ")", state};
    };
    EXPECT_EQ(Words(lines[1]), expected(2, free.SlavePath(), "present"));
    EXPECT_EQ(Words(lines[11]), expected(12, held.SlavePath(), "busy"));
    EXPECT_EQ(Words(lines[0]), expected(1, work.Path() + "/tty1", "absent"));
    EXPECT_EQ(Words(lines[15]), expected(16, work.Path() + "/tty16", "absent"));

    // The probe left the free port free.
    ctb::SerialPort after;
    EXPECT_GE(after.Open(free.SlavePath().c_str()), 0);
}
} // namespace
