// One job on several simulated devices at once: each port's own result, files and table row, and
// the exit status of the whole.
#include "tests/cli/CliFixture.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace
{
using nlohmann::json;

// The label a pseudo-terminal's port gets: the last part of its path.
std::string LabelOf(const DevSim& device)
{
    // A path with no '/' gives itself whole, since npos + 1 wraps round to 0; "/dev/pts/4" gives
    // "4".
    const std::string& path = device.SlavePath();
    return path.substr(path.rfind('/') + 1);
}

// The table row of a port: its first three words (port, result, bytes).
std::vector<std::string> RowOf(const std::string& err, const std::string& label)
{
    // The label must be followed by a space. Progress and error lines put a colon there, so "4:
    // upload: 100%" is passed over, and so is the row of a port labelled "41" when "4" is wanted.
    for (const std::string& line : Lines(err))
        if (line.rfind(label + " ", 0) == 0)
        {
            std::vector<std::string> words;
            std::size_t at = 0;
            // When the line ends with the word just taken, end is npos and so is at. The next
            // search then finds nothing and stops the loop, so a line of two words gives two, not
            // three.
            while (words.size() < 3 && (at = line.find_first_not_of(' ', at)) != std::string::npos)
            {
                const std::size_t end = line.find(' ', at);
                words.push_back(line.substr(at, end - at));
                at = end;
            }
            return words;
        }
    // No row gives an empty list, so the comparison in the test fails and prints the whole of
    // stderr.
    return {};
}

TEST_F(CliDeviceTest, UploadToThreeDevicesAtOnceOneFailingTheOthersComplete)
{
    DevSim a({"--demo"}), b({"--demo"}), broken({"--demo", "--silent-at", "frame:3"});
    const std::string image = RandomImage(3000, 11);
    WriteFile(WorkPath("image.bin"), image);

    // The failing port stands between the two good ones, so its failure has to leave alone both
    // the port before it and the one after. The short write time-out ends the wait for the silent
    // device soon.
    const CliResult r = Run({"upload", "--memory", "E2", "--port", a.SlavePath(), "--port",
                             broken.SlavePath(), "--port", b.SlavePath(), "--write-timeout", "100",
                             WorkPath("image.bin")});
    // One failed port is enough for status 1, though the other two report ok.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(ReadFile(a.EMemoryPath(2)), image);
    EXPECT_EQ(ReadFile(b.EMemoryPath(2)), image);
    EXPECT_NE(ReadFile(broken.EMemoryPath(2)), image);

    // Each port's lines carry its label; the table has a row a port.
    const std::string la = LabelOf(a), lb = LabelOf(b), lx = LabelOf(broken);
    EXPECT_TRUE(Has(r.err, la + ": upload: 100%")) << r.err;
    EXPECT_TRUE(Has(r.err, "mirolan-cli: " + lx + ": upload failed: Data error")) << r.err;
    EXPECT_TRUE(Has(r.err, lx + ":   E2 holds a partial image (512 of 3000 bytes)")) << r.err;
    EXPECT_EQ(RowOf(r.err, la), (std::vector<std::string>{la, "ok", "3000"})) << r.err;
    EXPECT_EQ(RowOf(r.err, lx), (std::vector<std::string>{lx, "failed", "512"})) << r.err;
    EXPECT_EQ(RowOf(r.err, lb), (std::vector<std::string>{lb, "ok", "3000"})) << r.err;
    // Progress, errors and the table all go to stderr; an upload without --json leaves stdout
    // empty.
    EXPECT_EQ(r.out, "");
}

TEST_F(CliDeviceTest, DownloadFromSeveralPortsWritesAFileEachAndAnAbsentPortIsThree)
{
    DevSim a({"--demo"}), b({"--demo"});
    // Nothing creates this path, so opening it must fail while the other two ports do their work.
    const std::string absent = WorkPath("no-such-tty");
    const CliResult r = Run({"download", "--memory", "E1", "--json", "--port", a.SlavePath(),
                             "--port", b.SlavePath(), "--port", absent, WorkPath("e1.bin")});
    // The status of the port that cannot be opened counts for the whole run, over the 0 of the two
    // that succeeded.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(Has(r.err, "cannot open " + absent)) << r.err;
    // The operand holds no {port}, so the label goes in before the extension: for a port labelled
    // "4", e1.bin becomes e1.4.bin. Without it both ports would write to one file.
    EXPECT_EQ(ReadFile(WorkPath("e1." + LabelOf(a) + ".bin")), ReadFile(a.EMemoryPath(1)));
    EXPECT_EQ(ReadFile(WorkPath("e1." + LabelOf(b) + ".bin")), ReadFile(b.EMemoryPath(1)));

    const json doc = json::parse(r.out);
    EXPECT_EQ(doc["command"], "download");
    EXPECT_EQ(doc["memory"], "E1");
    EXPECT_EQ(doc["exit_status"], 3);
    ASSERT_EQ(doc["ports"].size(), 3u) << r.out;
    // The entries are expected in the order of the --port options: a, b, then the absent one at
    // index 2.
    const json& first = doc["ports"][0];
    EXPECT_EQ(first["label"], LabelOf(a));
    EXPECT_EQ(first["device"], a.SlavePath());
    EXPECT_EQ(first["result"], "ok");
    EXPECT_EQ(first["bytes"], ReadFile(a.EMemoryPath(1)).size());
    EXPECT_EQ(first["file"], WorkPath("e1." + LabelOf(a) + ".bin"));
    // The key itself is missing when a port succeeds; it is not there as null or as an empty text.
    EXPECT_FALSE(first.contains("error"));
    EXPECT_EQ(doc["ports"][2]["result"], "unavailable");
    EXPECT_TRUE(Has(doc["ports"][2]["error"].get<std::string>(), "no such device")) << r.out;
}

// Each port fetches into a folder of its own; a file that is there already stays as it is.
TEST_F(CliDeviceTest, FetchFromSeveralPortsWithNoClobberKeepsWhatIsThere)
{
    DevSim a({"--demo"}), b({"--demo"});
    const std::string out = WorkPath("out");
    // Only the first port's folder is made here. The second port's must come from the fetch
    // itself.
    std::filesystem::create_directories(out + "/" + LabelOf(a));
    const std::string kept = out + "/" + LabelOf(a) + "/POM001.txt";
    // The text differs from what the device holds, so an overwrite would show in the comparison
    // below.
    WriteFile(kept, "yesterday's copy");

    const CliResult r = Run({"fetch", "--dir", out, "--no-clobber", "--json", "--port",
                             a.SlavePath(), "--port", b.SlavePath(), "POM001", "POM002"});
    // A kept file is no failure: the run still ends with 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(kept), "yesterday's copy");
    EXPECT_EQ(ReadFile(out + "/" + LabelOf(a) + "/POM002.txt"), ReadFile(a.DataFilePath("POM002")));
    for (const char* name : {"POM001", "POM002"})
        EXPECT_EQ(ReadFile(out + "/" + LabelOf(b) + "/" + name + ".txt"),
                  ReadFile(b.DataFilePath(name)));
    EXPECT_TRUE(Has(r.err, LabelOf(a) + ": Kept: " + kept)) << r.err;

    const json doc = json::parse(r.out);
    EXPECT_FALSE(doc.contains("memory"));
    const json& files = doc["ports"][0]["files"];
    ASSERT_EQ(files.size(), 2u) << r.out;
    EXPECT_EQ(files[0]["name"], "POM001");
    // A kept file still reports its path, so a script finds the local copy whether or not it was
    // fetched this time.
    EXPECT_EQ(files[0]["path"], kept);
    EXPECT_EQ(files[0]["result"], "kept");
    EXPECT_EQ(files[1]["result"], "ok");
    EXPECT_EQ(files[1]["bytes"], ReadFile(a.DataFilePath("POM002")).size());
    EXPECT_EQ(doc["ports"][1]["files"][0]["result"], "ok");
}

TEST_F(CliDeviceTest, ListJsonSaysWhetherTheDeviceAnswered)
{
    StartDevice();
    const CliResult listed = Run({"list", "--json"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    const json doc = json::parse(listed.out);
    // The port goes by its COM name here, not by the path of the simulated device behind it.
    EXPECT_EQ(doc["port"], "COM1");
    EXPECT_EQ(doc["device_answered"], true);
    EXPECT_GT(doc["received_bytes"].get<int>(), 0);
    std::vector<std::string> names;
    for (const json& name : doc["files"])
        names.push_back(name.get<std::string>());
    // The comparison covers the order too: the list must come in the order in which FilesIn gives
    // the device's data folder.
    EXPECT_EQ(names, FilesIn(Device().Dir() + "/data"));

    // This second device stands in for COM1 through the environment of that one run. Its silence
    // shows in device_answered and received_bytes, not in the status, which stays 0.
    DevSim silent({"--silent-at", "entry"});
    const CliResult quiet = Run({"list", "--json"}, {{"MIROLAN_COM1", silent.SlavePath()}});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    const json none = json::parse(quiet.out);
    EXPECT_EQ(none["device_answered"], false);
    EXPECT_EQ(none["received_bytes"], 0);
    EXPECT_TRUE(none["files"].empty());
}
} // namespace
