// mirolan-cli with a settings file it cannot use: a home that cannot be written, a file too large
// to be one. It makes nothing, says the trouble once, and runs with the defaults.
#include "config/ProgramConfig.h"
#include "config/UserConfigFile.h"
#include "tests/cli/CliRun.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(CliSettingsFile, AHomeThatCannotBeWrittenLeavesPortsQuiet)
{
    TempDir root;
    // Below a plain file no folder can be made, not even by root.
    const std::string file = root.Path() + "/file";
    WriteFile(file, "a file");
    const ScopedEnv home("HOME", (file + "/home").c_str());
    const ScopedEnv xdg("XDG_CONFIG_HOME", (file + "/config").c_str());
    const CliResult r = RunCli({"ports"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(0u, Count(r.err, "couldn't be created")) << r.err;
    EXPECT_EQ(0u, Count(r.err, file)) << r.err;
    EXPECT_EQ(16u, Count("\n" + r.out, "\nCOM")) << r.out;
}

TEST(CliSettingsFile, ReadOnlyCommandsMakeNoConfigurationFolder)
{
    TempDir home;
    const ScopedEnv homeVariable("HOME", home.Path().c_str());
    const ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(0, RunCli({"ports"}).status);
    EXPECT_EQ(3, RunCli({"list", "-p", home.Path() + "/no-such-tty"}).status);
    EXPECT_TRUE(fs::is_empty(home.Path()));
}

TEST(CliSettingsFile, OneOverAMebibyteIsNotReadAndSaidOnce)
{
    TempHome home;
    fs::create_directories(fs::path(home.ConfigFile()).parent_path());
    {
        std::ofstream file(home.ConfigFile(), std::ios::binary);
        file << "[Settings]\nBaudrate=300\n";
        const std::string line(99, '#');
        for (std::uint64_t size = 0; size <= kMaxUserConfigBytes; size += line.size() + 1)
            file << line << '\n';
    }
    const CliResult r = RunCli({"list", "-v", "-p", home.Path() + "/no-such-tty"});
    EXPECT_EQ(3, r.status) << r.err;
    EXPECT_EQ(1u, Count(r.err, "mirolan-cli: note: the settings file " + home.ConfigFile() +
                                   " is not read (it is over 1 MiB): the defaults apply, and it is "
                                   "left as it is\n"))
        << r.err;
    EXPECT_EQ(1u, Count(r.err, "baud: 9600 (default)")) << r.err;
}

// The window selects the entry whose whole text is the saved one: "57600" without the entry's
// blanks is none, and the window keeps "    4800".
TEST(CliSettingsFile, ASavedBaudRateIsUsedAsTheWindowUsesIt)
{
    const struct
    {
        const char* line; // as a hand-edited file has it, or null for the store's own writing
        const char* saved;
        std::string said;
    } cases[] = {
        {"Baudrate=57600", nullptr,
         "baud: 4800 (settings file value \"57600\" is not an entry of the list; the window keeps "
         "4800)"},
        {nullptr, "    9600", "baud: 9600 (settings file "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.said);
        TempHome home;
        if (c.line)
        {
            fs::create_directories(fs::path(home.ConfigFile()).parent_path());
            std::ofstream(home.ConfigFile()) << "[Settings]\n" << c.line << "\n";
        }
        else
        {
            CProgramConfig config;
            config.SetParam("/Settings/Baudrate", c.saved);
        }
        const CliResult r = RunCli({"list", "-v", "-p", home.Path() + "/no-such-tty"});
        EXPECT_EQ(3, r.status) << r.err;
        EXPECT_EQ(1u, Count(r.err, "mirolan-cli: " + c.said)) << r.err;
        EXPECT_EQ(c.line ? 1u : 0u, Count(r.err, "mirolan-cli: note: Baudrate: ")) << r.err;
    }
}
