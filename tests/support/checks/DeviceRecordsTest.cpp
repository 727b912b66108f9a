// The data memory's records as the tests build them, byte for byte.
#include "tests/support/DeviceRecords.h"

#include <gtest/gtest.h>

TEST(DeviceRecords, ListEntryIsThirteenBytes)
{
    // The name is padded to 8 characters and 5 characters of size follow, 13 in all.
    EXPECT_EQ("AB      12345", ListEntry("AB"));
    EXPECT_EQ("FULLNAME    3", ListEntry("FULLNAME", "    3"));
}

TEST(DeviceRecords, HeaderRecordIsTwentyFiveBytes)
{
    // 7 letters, 16 spaces and CR LF make 25; with an empty ending the spaces grow to 18 to keep
    // that length.
    EXPECT_EQ("Pomiary" + std::string(16, ' ') + "\r\n", HeaderRecord("Pomiary"));
    EXPECT_EQ("Pomiary" + std::string(18, ' '), HeaderRecord("Pomiary", ""));
}

TEST(DeviceRecords, MeasurementsAreNumberedFromTheFirst)
{
    EXPECT_EQ("M9         \nM10        \n", Measurements(9, 10));
    EXPECT_EQ("", Measurements(2, 1));
}

TEST(DeviceRecords, DataFileHoldsItsCountAndMeasurementBytes)
{
    const std::string file = DataFile(2, 0x10);
    // Five records of 25 bytes, then two measurements of 12: 149 bytes. The count sits in the
    // third record, at offset 50.
    ASSERT_EQ(5u * 25 + 2 * 12, file.size());
    EXPECT_EQ(HeaderRecord("2"), file.substr(2 * 25, 25));
    // The measurement bytes count up from the given start, here 0x10 to 0x27.
    for (std::size_t i = 0; i < 24; ++i)
        EXPECT_EQ(static_cast<char>(0x10 + i), file[5 * 25 + i]) << i;
}
