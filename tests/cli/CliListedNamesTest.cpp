// The names the device lists become files only where they are fit to: a device does not get to
// plant hidden files or names with control bytes, nor fetch two of its files into one. And a
// fetch of every file from a device that sent nothing is a failure.
#include "tests/cli/CliFixture.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace
{
namespace fs = std::filesystem;

// The demo's files, and next to them files under names that must not become files as they are.
class CliListedNames : public CliDeviceTest
{
protected:
    void SetUp() override
    {
        StartDevice({"--demo", "--list-hidden"});
        const std::string content = ReadFile(Device().DataFilePath("POM001"));
        for (const char* name : {".profile", ".bashrc", "A", "A.txt", "B\x1b[2J"})
            WriteFile(Device().DataFilePath(name), content);
        fs::create_directory(WorkPath("out"));
    }
};

const std::vector<std::string> kLeftOut = {
    "mirolan-cli: Left out '.bashrc' (begins with '.': a hidden file)",
    "mirolan-cli: Left out '.profile' (begins with '.': a hidden file)",
    "mirolan-cli: Left out 'A.txt' (same file as 'A': A.txt)",
    "mirolan-cli: Left out 'B\\x1b[2J' (holds a control byte)",
};
} // namespace

TEST_F(CliListedNames, FetchLeavesOutWhatMustNotBecomeAFileAndSaysSo)
{
    const CliResult r = Run({"fetch", "--dir", WorkPath("out")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FilesIn(WorkPath("out")),
              (std::vector<std::string>{"A.txt", "POM001.txt", "POM002.txt", "PUSTY.txt",
                                        "SERIA3.txt"}));
    for (const std::string& line : kLeftOut)
        EXPECT_TRUE(Has(r.err, line + "\n")) << line << "\n" << r.err;
    EXPECT_EQ(Lines(r.out).size(), 5u) << r.out;

    // A script reads them too.
    fs::remove_all(WorkPath("out"));
    fs::create_directory(WorkPath("out"));
    const CliResult json = Run({"fetch", "--dir", WorkPath("out"), "--json", "--quiet"});
    EXPECT_EQ(json.status, 0) << json.err;
    // Said however quiet: the device holds files that were not fetched.
    for (const std::string& line : kLeftOut)
        EXPECT_TRUE(Has(json.err, line)) << line << "\n" << json.err;
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    std::vector<std::string> refused;
    for (const auto& file : doc["ports"][0]["files"])
        if (file["result"] == "refused")
        {
            refused.push_back(file["name"].get<std::string>() + ": " +
                              file["error"].get<std::string>());
            EXPECT_TRUE(file["path"].is_null()) << file;
        }
    EXPECT_EQ(refused, (std::vector<std::string>{".bashrc: begins with '.': a hidden file",
                                                 ".profile: begins with '.': a hidden file",
                                                 "A.txt: same file as 'A': A.txt",
                                                 "B\x1b[2J: holds a control byte"}));
}

TEST_F(CliListedNames, ListLeavesThemOutToo)
{
    const CliResult r = Run({"list"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out),
              (std::vector<std::string>{"A", "POM001", "POM002", "PUSTY", "SERIA3"}));
    for (const std::string& line : kLeftOut)
        EXPECT_TRUE(Has(r.err, line)) << line << "\n" << r.err;

    const CliResult json = Run({"list", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc["files"].size(), 5u);
    ASSERT_EQ(doc["refused"].size(), 4u);
    EXPECT_EQ(doc["refused"][1]["name"], ".profile");
    EXPECT_EQ(doc["refused"][1]["reason"], "begins with '.': a hidden file");
}

// "A" and "A.txt" are both saved as A.txt: fetched once, the second said.
TEST_F(CliListedNames, NamesAskedForOneFileAreFetchedOnce)
{
    const CliResult r = Run({"fetch", "--dir", WorkPath("out"), "A", "POM001", "A.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out),
              (std::vector<std::string>{WorkPath("out/A.txt"), WorkPath("out/POM001.txt")}));
    EXPECT_TRUE(Has(r.err, "mirolan-cli: Left out 'A.txt' (same file as 'A': A.txt)\n")) << r.err;
}

// A device that is off, on another port or in another mode is silent: a fetch of every file
// from it got nothing, and a script must see that. A list only says so.
TEST_F(CliDeviceTest, FetchFromASilentDeviceFails)
{
    StartDevice({});
    fs::create_directory(WorkPath("out"));
    const CliResult fetch = Run({"fetch", "--dir", WorkPath("out")});
    EXPECT_EQ(fetch.status, 1) << fetch.err;
    EXPECT_TRUE(Has(fetch.err, "No files listed: the device sent nothing")) << fetch.err;
    EXPECT_TRUE(FilesIn(WorkPath("out")).empty());

    const CliResult json = Run({"fetch", "--dir", WorkPath("out"), "--json"});
    EXPECT_EQ(json.status, 1) << json.err;
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc["exit_status"], 1);
    EXPECT_EQ(doc["ports"][0]["result"], "failed");
    EXPECT_EQ(doc["ports"][0]["error"], "No files listed: the device sent nothing");

    const CliResult list = Run({"list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_TRUE(Has(list.err, "No files listed: the device sent nothing")) << list.err;
}
