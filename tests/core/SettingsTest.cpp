#include "config/ProgramConfig.h"
#include "config/SettingsAccess.h"
#include "config/UserConfigFile.h"
#include "link/PortNames.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace
{
// Texts that the toolkit would take for environment variables, or escapes of them, if let.
const char* const kLookLikeVariables[] = {
    "dl$HOME",        "${HOME}/data", "$(HOME)",        "%HOME%",
    "C:\\data\\lists", "a\\$HOME",    "$MIROLAN_NOT_SET", "100% $",
};
} // namespace

TEST(Settings, FreshStoreGetsEveryDefaultInTheUserFile)
{
    TempHome home;
    {
        CProgramConfig config;
        // Stores the defaults; reread never calls LoadConfig, so what it returns was saved here.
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
        // An empty value counts as present, so LoadConfig must not put the default "." in its
        // place; "banana" shows that it does not replace an odd value either.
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
    // Not among the values set above, so this one does get its default.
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
    // Read without LoadConfig, so no default can stand in for a lost value.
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
    // config is still open here: the defaults must reach the disk by the end of LoadConfig, and a
    // change by the end of SetParam.
    EXPECT_NE(std::string::npos, ReadFile(home.ConfigFile()).find("WriteTimeout=15000"));
    config.SetParam("/Settings/ListFolder", "/srv/data");
    EXPECT_NE(std::string::npos, ReadFile(home.ConfigFile()).find("ListFolder=/srv/data"));
}

TEST(Settings, VariablesAndBackslashesAreKeptAsWritten)
{
    TempHome home;
    // wxWidgets expands variables in the values it reads unless told not to, so the flag has to be
    // off on the object itself.
    EXPECT_FALSE(OpenUserConfigFile()->IsExpandingEnvVars());
    for (const char* value : kLookLikeVariables)
    {
        SCOPED_TRACE(value);
        {
            CProgramConfig config;
            config.SetParam("/Settings/ListFolder", value);
            // Checked in the store that wrote it, then in a new one, then through ReadUserSetting,
            // so that a change on any of these ways shows.
            EXPECT_EQ(value, config.GetParam("/Settings/ListFolder").utf8_string());
        }
        CProgramConfig reloaded;
        EXPECT_EQ(value, reloaded.GetParam("/Settings/ListFolder").utf8_string());
        EXPECT_EQ(value, ReadUserSetting("/Settings/ListFolder").utf8_string());
    }
}

TEST(Settings, PortOverrideIsTakenAsWritten)
{
    TempHome home;
    ScopedEnv noVariable("MIROLAN_COM3", nullptr);
    for (const char* value : kLookLikeVariables)
    {
        SCOPED_TRACE(value);
        {
            auto file = OpenUserConfigFile();
            file->Write("/Ports/COM3", wxString(value));
            file->Flush();
        }
        const auto path = PortDevicePath(3);
        // ASSERT, as path is dereferenced right below.
        ASSERT_TRUE(path);
        // The value goes behind /dev/ unchanged: "$(HOME)" gives "/dev/$(HOME)".
        EXPECT_EQ("/dev/" + std::string(value), path->path);
        EXPECT_EQ(PortPathSource::UserSetting, path->source);
    }
}

namespace
{
class MapStore : public SettingsAccess
{
public:
    wxString GetParam(const wxString& key) override { return values[key]; }
    void SetParam(const wxString& key, const wxString& value) override { values[key] = value; }
    std::map<wxString, wxString> values;
};
} // namespace

TEST(Settings, TheWindowsReachTheRegisteredStoreAndNoneWhenItIsGone)
{
    MapStore outer, inner;
    {
        const SettingsRegistration first(outer);
        SetSetting("/Settings/ListFolder", "/a");
        {
            const SettingsRegistration second(inner);
            SetSetting("/Settings/ListFolder", "/b");
            EXPECT_EQ("/b", GetSetting("/Settings/ListFolder"));
        }
        EXPECT_EQ("/a", GetSetting("/Settings/ListFolder"));
    }
    EXPECT_EQ("/a", outer.values["/Settings/ListFolder"]);
    EXPECT_EQ("/b", inner.values["/Settings/ListFolder"]);
    SetSetting("/Settings/ListFolder", "/c");
    EXPECT_EQ("", GetSetting("/Settings/ListFolder"));
    EXPECT_EQ("/a", outer.values["/Settings/ListFolder"]);
}
