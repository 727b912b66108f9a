#include "config/ProgramConfig.h"
#include "config/UserConfigFile.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}
} // namespace

TEST(Settings, FreshStoreGetsEveryDefaultInTheUserFile)
{
    TempHome home;
    {
        CProgramConfig config;
        config.LoadConfig();
    }
    CProgramConfig reread;
    const std::pair<const char*, const char*> expected[] = {
        {"/Settings/Memory", "Bootloader K, M, R series"},
        {"/Settings/OrderTimeout", "1000"},
        {"/Settings/WriteTimeout", "15000"},
        {"/Settings/ReadTimeout", "2000"},
        {"/Settings/Port", "COM1"},
        {"/Settings/Baudrate", "    9600"},
        {"/Settings/Databits", "8"},
        {"/Settings/Parity", "None"},
        {"/Settings/Stopbit", "1"},
        {"/Settings/RTS_CTS", "0"},
        {"/Settings/Xon_Xoff", "0"},
        {"/Settings/FileFolder", "."},
        {"/Settings/ListFolder", "."},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(value, reread.GetParam(key)) << key;
    EXPECT_NE(std::string::npos, ReadFile(home.ConfigFile()).find("[Settings]"));
}

TEST(Settings, ExistingValuesStayEvenWhenEmptyOrUnknown)
{
    TempHome home;
    {
        CProgramConfig config;
        config.SetParam("/Settings/FileFolder", "");
        config.SetParam("/Settings/Memory", "E3");
        config.SetParam("/Settings/Baudrate", "banana");
        config.SetParam("/Other/Thing", "kept");
    }
    CProgramConfig config;
    config.LoadConfig();
    EXPECT_EQ("", config.GetParam("/Settings/FileFolder"));
    EXPECT_EQ("E3", config.GetParam("/Settings/Memory"));
    EXPECT_EQ("banana", config.GetParam("/Settings/Baudrate"));
    EXPECT_EQ("kept", config.GetParam("/Other/Thing"));
    EXPECT_EQ("15000", config.GetParam("/Settings/WriteTimeout"));
}

TEST(Settings, LeadingAndTrailingBlanksSurviveAWriteAndARead)
{
    TempHome home;
    {
        CProgramConfig config;
        config.SetParam("/Settings/Baudrate", "  57600");
        config.SetParam("/Settings/ListFolder", "/data/with trailing ");
    }
    CProgramConfig config;
    EXPECT_EQ("  57600", config.GetParam("/Settings/Baudrate"));
    EXPECT_EQ("/data/with trailing ", config.GetParam("/Settings/ListFolder"));
}

TEST(Settings, NeverWrittenKeyReadsEmpty)
{
    TempHome home;
    CProgramConfig config;
    config.LoadConfig();
    EXPECT_EQ("", config.GetParam("/Settings/Nothing"));
    EXPECT_EQ("", ReadUserSetting("/Ports/COM3"));
}

TEST(Settings, WrittenValuesAreOnTheDiskBeforeTheStoreIsGone)
{
    TempHome home;
    CProgramConfig config;
    config.LoadConfig();
    EXPECT_NE(std::string::npos, ReadFile(home.ConfigFile()).find("WriteTimeout=15000"));
    config.SetParam("/Settings/ListFolder", "/srv/data");
    EXPECT_NE(std::string::npos, ReadFile(home.ConfigFile()).find("ListFolder=/srv/data"));
}
