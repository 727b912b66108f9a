#include "tests/devsim/ScriptedPc.h"
#include "tests/support/DevSim.h"
#include "tests/support/DeviceRecords.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace
{
// A data file of count measurement records, written here independently of the device.
std::string DataFile(int count, int records)
{
    std::string file = HeaderRecord("Test") + HeaderRecord("Liczno") +
                       HeaderRecord(" " + std::to_string(count)) + HeaderRecord("Pomiary") +
                       HeaderRecord("Nr Wart");
    for (int i = 0; i < records; ++i)
        file += "   " + std::to_string(i % 10) + "  1.00\r\n";
    return file;
}
} // namespace

TEST(DevSimDataMemory, ListsTheDataFilesInThirteenByteEntries)
{
    DevSim device;
    WriteFile(device.DataFilePath("B2"), DataFile(2, 2));
    WriteFile(device.DataFilePath("A.txt"), DataFile(12, 12));
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write("OSK\r\n"));
    // An entry has the name at the left and the count at the right of 13 bytes: "A.txt", 6 spaces,
    // "12". A.txt comes first although B2 was written first.
    EXPECT_EQ(pc.Read(26, kReplyMs), "A.txt      12B2          2");
    EXPECT_EQ(pc.Read(1, kSilenceMs), "");
}

TEST(DevSimDataMemory, SendsTheStoredRecordsByteForByteAsNameOrNameTxt)
{
    DevSim device({"--demo"});
    const std::string stored = ReadFile(device.DataFilePath("POM002"));
    // Six header records of 25 bytes and 20 measurement records of 12 bytes make 390 bytes.
    ASSERT_EQ(stored.size(), 6 * 25 + 20 * 12u);
    for (const std::string name : {"POM002", "POM002.txt"})
    {
        ScriptedPc pc(device.SlavePath());
        ASSERT_TRUE(pc.Write("OKO" + name + "\r\n"));
        EXPECT_EQ(pc.Read(stored.size(), kReplyMs), stored) << name;
        EXPECT_EQ(pc.Read(1, kSilenceMs), "");
    }
}

TEST(DevSimDataMemory, UnknownFileIsAnsweredWithSilence)
{
    DevSim device({"--demo"});
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write("OKOPOM001.dat\r\n"));
    EXPECT_EQ(pc.Read(1, kSilenceMs), "");
    EXPECT_TRUE(device.WaitForLog("no data file \"POM001.dat\"", kReplyMs)) << device.LogText();
}

struct BrokenFile
{
    const char* name;
    std::string bytes;
    const char* logged;
};

class DevSimDataFileChecks : public testing::TestWithParam<BrokenFile>
{
};

TEST_P(DevSimDataFileChecks, BrokenFileIsNeitherListedNorSent)
{
    DevSim device;
    WriteFile(device.DataFilePath("GOOD"), DataFile(1, 1));
    WriteFile(device.DataFilePath("BAD"), GetParam().bytes);
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write("OSK\r\n"));
    // The sound file shows that the listing itself works, so the missing entry is due to the
    // broken file.
    EXPECT_EQ(pc.Read(13, kReplyMs), "GOOD        1");
    EXPECT_EQ(pc.Read(1, kSilenceMs), "");
    ASSERT_TRUE(pc.Write("OKOBAD\r\n"));
    EXPECT_EQ(pc.Read(1, kSilenceMs), "");
    EXPECT_NE(device.LogText().find(GetParam().logged), std::string::npos) << device.LogText();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DevSimDataFileChecks,
    testing::Values(BrokenFile{"CutRecord", DataFile(3, 3).substr(0, 5 * 25 + 30),
                               "inside a measurement record"},
                    BrokenFile{"MoreThanCounted", DataFile(2, 3), "says 2"},
                    BrokenFile{"FewerThanCounted", DataFile(3, 2), "says 3"},
                    BrokenFile{"NoCountTitle", HeaderRecord("x") + HeaderRecord("y"), "\"Liczno\""},
                    BrokenFile{"CountNotANumber", HeaderRecord("Liczno") + HeaderRecord("abc"),
                               "does not begin with a number"},
                    BrokenFile{"CutHeader", DataFile(0, 0).substr(0, 60),
                               "ends inside header record 3"}),
    [](const testing::TestParamInfo<BrokenFile>& info) { return info.param.name; });

TEST(DevSimDataMemory, NameLongerThanEightBytesIsNotListed)
{
    DevSim device;
    WriteFile(device.DataFilePath("NINEBYTES"), DataFile(1, 1));
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write("OSK\r\n"));
    EXPECT_EQ(pc.Read(1, kSilenceMs), "");
    EXPECT_TRUE(device.WaitForLog("at most 8 bytes", kReplyMs)) << device.LogText();
}
