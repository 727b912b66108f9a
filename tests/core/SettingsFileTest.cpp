// The settings file when it cannot be used as one: reading makes nothing, the defaults apply,
// the toolkit says nothing, and the trouble is one note.
#include "config/ProgramConfig.h"
#include "config/UserConfigFile.h"
#include "link/PortNames.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <wx/log.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// Whatever the toolkit logs while this lives.
class CapturedLog : public wxLog
{
public:
    // SetActiveTarget hands back the target it replaces without deleting it, so the destructor can
    // put it in again.
    CapturedLog() : m_old(wxLog::SetActiveTarget(this)) {}
    ~CapturedLog() override { wxLog::SetActiveTarget(m_old); }
    std::vector<std::string> messages;

protected:
    // Keeps the text of a record, whatever its level, instead of showing it; the tests compare the
    // list with an empty one, so a single message fails them.
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override
    {
        messages.push_back(text.utf8_string());
    }

private:
    wxLog* m_old;
};

// A home and configuration folder below root, nothing made yet.
class SettingsFile : public ::testing::Test
{
protected:
    void SetUp() override { TakeUserConfigNote(); } // nothing left from before
    // A test that causes a note has to take it itself: one left over fails here, which also shows
    // that no second one came.
    void TearDown() override { EXPECT_EQ("", TakeUserConfigNote()); }

    // First of the members, since the two paths below are built from it as they are initialised.
    TempDir root;
    ScopedEnv home{"HOME", (root.Path() + "/home").c_str()};
    ScopedEnv xdg{"XDG_CONFIG_HOME", (root.Path() + "/home/config").c_str()};
    ScopedEnv noPortVariable{"MIROLAN_COM5", nullptr};
    // Follows xdg's folder, so it is not the file in use once a test clears XDG_CONFIG_HOME.
    fs::path File() const { return root.Path() + "/home/config/Mirolan Loader.conf"; }
};
} // namespace

TEST_F(SettingsFile, ReadingMakesNothingAndTheFirstSavingMakesTheFolder)
{
    // Without this variable the file belongs in .config below HOME, which the last line checks.
    ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
    // Has to exist, because is_empty below throws for a missing folder.
    fs::create_directory(root.Path() + "/home");
    EXPECT_EQ("", ReadUserSetting("/Settings/Port"));
    EXPECT_EQ("/dev/ttyUSB0", PortDevicePath(5)->path);
    {
        CProgramConfig config;
        EXPECT_EQ("", config.GetParam("/Settings/Port"));
    }
    // Looked at after the store is gone, so that its destructor is covered too.
    EXPECT_TRUE(fs::is_empty(root.Path() + "/home"));

    {
        CProgramConfig config;
        config.SetParam("/Settings/Memory", "E3");
    }
    EXPECT_EQ("E3", ReadUserSetting("/Settings/Memory"));
    EXPECT_TRUE(fs::exists(root.Path() + "/home/.config/Mirolan Loader.conf"));
}

TEST_F(SettingsFile, AFolderThatCannotBeMadeIsOneNoteAndTheStoreKeepsWorking)
{
    // Below a plain file no folder can be made, not even by root.
    WriteFile(root.Path() + "/home", "a file");
    CapturedLog log;
    {
        CProgramConfig config;
        config.LoadConfig();
        EXPECT_EQ("15000", config.GetParam("/Settings/WriteTimeout"));
        config.SetParam("/Settings/Memory", "E2");
        config.SetParam("/Settings/Port", "COM5");
        EXPECT_EQ("E2", config.GetParam("/Settings/Memory"));
        // The store answers E2 from memory while a read of the file still finds nothing.
        EXPECT_EQ("", ReadUserSetting("/Settings/Memory"));
    }
    const std::string note = TakeUserConfigNote().utf8_string();
    // Position 0 means the note begins with this text; the reason in the brackets is left
    // uncompared.
    EXPECT_EQ(0u, note.find("the settings file " + File().string() + " cannot be written (")) << note;
    EXPECT_NE(std::string::npos, note.find("): changed settings last until the program ends")) << note;
    // Once a run, however often it is tried again.
    EXPECT_EQ("", TakeUserConfigNote());
    {
        // A new store and a new value: the silence is not tied to the first store object.
        CProgramConfig config;
        config.SetParam("/Settings/Memory", "E4");
    }
    EXPECT_EQ("", TakeUserConfigNote());
    EXPECT_EQ(std::vector<std::string>{}, log.messages);
    EXPECT_TRUE(fs::is_regular_file(root.Path() + "/home"));
}

TEST_F(SettingsFile, OneOverAMebibyteIsNeitherReadNorWrittenOver)
{
    fs::create_directories(File().parent_path());
    const std::string head = "[Settings]\nBaudrate=300\n";
    const std::string line = "# padding\n";
    std::string text = head;
    // For a bound of 1048576 bytes: 24 of head, 104855 lines of 10, then two '#' to fill up. That
    // tail is a comment line without a line end, so the byte appended later lengthens the comment
    // and alters nothing but the size.
    while (text.size() + line.size() <= kMaxUserConfigBytes)
        text += line;
    text.append(kMaxUserConfigBytes - text.size(), '#');
    ASSERT_EQ(kMaxUserConfigBytes, text.size());

    // At the bound it is read.
    WriteFile(File(), text);
    EXPECT_EQ("300", ReadUserSetting("/Settings/Baudrate"));
    EXPECT_EQ("", TakeUserConfigNote());

    // One byte over it is not.
    std::ofstream(File(), std::ios::binary | std::ios::app) << "#";
    CapturedLog log;
    EXPECT_EQ("", ReadUserSetting("/Settings/Baudrate"));
    {
        CProgramConfig config;
        config.LoadConfig();
        // The default, although the file says 300; the value set next is held by the store and
        // does not reach the file.
        EXPECT_EQ("    9600", config.GetParam("/Settings/Baudrate"));
        config.SetParam("/Settings/Baudrate", "  57600");
        EXPECT_EQ("  57600", config.GetParam("/Settings/Baudrate"));
    }
    EXPECT_EQ("the settings file " + File().string() +
                  " is not read (it is over 1 MiB): the defaults apply, and it is left as it is",
              TakeUserConfigNote().utf8_string());
    // Compared whole: a diff of a mebibyte would take the test's time.
    EXPECT_TRUE(ReadFile(File()) == text + "#") << "the file was written over";
    EXPECT_EQ(std::vector<std::string>{}, log.messages);
}

TEST_F(SettingsFile, AFolderInPlaceOfTheFileIsNotRead)
{
    // Makes a folder at the very path of the file.
    fs::create_directories(File());
    CapturedLog log;
    EXPECT_EQ("", ReadUserSetting("/Settings/Port"));
    EXPECT_EQ("the settings file " + File().string() +
                  " is not read (it is no regular file): the defaults apply, and it is left as it is",
              TakeUserConfigNote().utf8_string());
    EXPECT_EQ(std::vector<std::string>{}, log.messages);
}

TEST_F(SettingsFile, LinesThatAreNoSettingsAreNotAMessageEach)
{
    fs::create_directories(File().parent_path());
    std::string text = "[Settings]\n";
    // The one setting stands after the 200 bad lines, so it is found only by a reader that gets
    // through them all.
    for (int i = 0; i < 200; ++i)
        text += "no setting here\n";
    WriteFile(File(), text + "Baudrate=300\n");
    CapturedLog log;
    EXPECT_EQ("300", ReadUserSetting("/Settings/Baudrate"));
    EXPECT_EQ(std::vector<std::string>{}, log.messages);
}
