#pragma once

#include "tests/cli/CliRun.h"
#include "tests/support/DevSim.h"
#include "tests/support/Images.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// A temporary home (the settings file), a work folder, and the simulated device on COM1.
class CliDeviceTest : public ::testing::Test
{
protected:
    void StartDevice(const std::vector<std::string>& options = {"--demo"});
    DevSim& Device() { return *m_device; }

    // Runs mirolan-cli with COM1 on the device and short time-outs for a device that answers at
    // once (the command line's own time-outs, when it gives any, come after and win).
    CliResult Run(std::vector<std::string> args, std::map<std::string, std::string> env = {});
    CliResult Run(std::vector<std::string> args, std::map<std::string, std::string> env,
                  const CliStreams& streams);
    // The same command line and environment, for a child the test acts on while it runs.
    std::unique_ptr<CliChild> Start(std::vector<std::string> args,
                                    std::map<std::string, std::string> env = {},
                                    const CliStreams& streams = {});
    std::map<std::string, std::string> Com1() const;

    // The settings file of the temporary home.
    std::string ConfigFile() const { return m_home.ConfigFile(); }
    std::string WorkPath(const std::string& name) const { return m_work.Path() + "/" + name; }
    // The files in a folder, by name, sorted.
    static std::vector<std::string> FilesIn(const std::string& folder);

    // An Intel HEX image with correct record checksums: count records of 16 bytes, then the end.
    static std::string HexImage(int count) { return ::HexImage(count, 7); }

private:
    TempHome m_home;
    TempDir m_work;
    std::unique_ptr<DevSim> m_device;
};
