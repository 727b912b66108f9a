// The real program under a display, driven by keyboard and mouse, against the simulated device:
// what the device stores and what lands on disk is what the user sent and asked for.
#include "config/UserConfigFile.h"
#include "tests/e2e/Desktop.h"
#include "tests/e2e/LoaderUi.h"
#include "tests/support/DevSim.h"
#include "tests/support/Images.h"
#include "tests/support/SameBytes.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <iostream>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace
{
// A whole transfer, or the program's end, on a loaded machine.
constexpr int kTransferMs = 30000;

const std::string kPortClosed = "the PC closed the port";

int Occurrences(const std::string& text, const std::string& what)
{
    int found = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++found;
    return found;
}

class EndToEnd : public ::testing::Test
{
protected:
    // Short time-outs: the device answers at once, and the ends of the file list and of a file
    // without measurements are found by silence.
    // The device waits a second, not the usual 0.1 s, before it offers itself as the block
    // bootloader with an unasked 'C': the program, slowed by a loaded machine, must not find that
    // byte where it awaits another memory's first reply.
    void StartDevice(std::vector<std::string> options)
    {
        options.insert(options.end(), {"--ready-after", "1000"});
        device.emplace(options);
    }

    void StartLoader(const std::map<wxString, wxString>& settings)
    {
        setenv("MIROLAN_COM1", device->SlavePath().c_str(), 1);
        // The toolkit's own settings (the file chooser's) stay in memory: nothing of the user's is
        // touched, and no session bus is needed.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        std::map<wxString, wxString> all = {{"/Settings/OrderTimeout", "400"},
                                            {"/Settings/WriteTimeout", "3000"},
                                            {"/Settings/ReadTimeout", "1000"}};
        for (const auto& [key, value] : settings)
            all[key] = value;
        {
            auto config = OpenUserConfigFile();
            for (const auto& [key, value] : all)
                config->Write(key, value);
            ASSERT_TRUE(config->Flush());
        }
        loader.emplace(desktop, LoaderOutputPath());
        loader->WaitUntilReady();
    }

    // Open, Send file, and wait until the device has seen the whole transfer and the port closed.
    void Upload(const std::string& image, const std::string& deviceDone)
    {
        const std::string log = device->LogText();
        loader->OpenImage(image);
        loader->SendFile();
        ASSERT_TRUE(device->WaitForLog(deviceDone, kTransferMs, Occurrences(log, deviceDone) + 1)) << image;
        ASSERT_TRUE(device->WaitForLog(kPortClosed, kTransferMs, Occurrences(log, kPortClosed) + 1));
    }

    // File / Exit, and the program ends by itself, having written its settings.
    void ExitAndExpectEnd()
    {
        loader->Exit();
        ASSERT_TRUE(loader->Process().WaitForExit(kTransferMs)) << "the program did not end after File / Exit";
        EXPECT_EQ(0, loader->Process().ExitStatus());
    }

    void ExpectSoundExchanges() const
    {
        const std::string log = device->LogText();
        EXPECT_EQ(std::string::npos, log.find("error:"));
        EXPECT_EQ(std::string::npos, log.find("warning:"));
    }

    void TearDown() override
    {
        if (!HasFailure())
            return;
        Desktop::Screenshot(std::string("failed-") +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        if (loader)
        {
            std::cerr << "Steps:\n" << loader->Trace() << "Windows of the program:\n";
            for (const Desktop::Window& w : desktop.VisibleWindows(loader->Process().Pid()))
                std::cerr << "  \"" << w.name << "\" " << w.width << "x" << w.height << "+" << w.x << "+" << w.y
                          << (w.popup ? " popup" : "") << "\n";
            std::cerr << "Output of the program:\n" << ReadFile(LoaderOutputPath());
        }
        if (device)
            std::cerr << "Log of the device:\n" << device->LogText();
    }

    std::string FilePath(const std::string& name) const { return files.Path() + "/" + name; }
    std::string LoaderOutputPath() const { return FilePath("loader-output.txt"); }

    TempHome home;
    TempDir files;
    Desktop desktop;
    std::optional<DevSim> device;
    std::optional<LoaderUi> loader;
};

TEST_F(EndToEnd, UploadsReachEveryMemoryFamily)
{
    StartDevice({});
    const std::string eImage = RandomImage(3000, 1);
    const std::string binary = RandomImage(700, 2);
    const std::string hexImage = IntelHexImage(binary);
    // Two whole blocks and a short one of 52 bytes.
    const std::string bootImage = RandomImage(2100, 3);
    WriteFile(FilePath("memory.bin"), eImage);
    WriteFile(FilePath("lines.hex"), hexImage);
    WriteFile(FilePath("firmware.bin"), bootImage);
    // The images' folder in another spelling: the chooser starts there and reports it back in its
    // plain form, so the stored folder shows that Open wrote it.
    StartLoader({{"/Settings/Memory", "E1"}, {"/Settings/FileFolder", files.Path() + "/."}});
    Desktop::Screenshot("main-window-after-start");

    Upload(FilePath("memory.bin"), "E1: upload complete");
    EXPECT_TRUE(SameBytes(eImage, ReadFile(device->EMemoryPath(1))));

    loader->ChooseMemory(LoaderUi::kLineBootloader);
    Upload(FilePath("lines.hex"), "line bootloader: image complete");
    EXPECT_TRUE(SameBytes(hexImage, ReadFile(device->LineImagePath())));

    loader->ChooseMemory(LoaderUi::kBlockBootloader);
    Upload(FilePath("firmware.bin"), "block bootloader: end block received");
    EXPECT_TRUE(
        SameBytes(StoredBlockImage(bootImage), ReadFile(device->BootImagePath("firmware.bin"))));
    loader->WaitForResultText(kTransferMs);
    Desktop::Screenshot("main-window-after-upload");

    ExitAndExpectEnd();
    ExpectSoundExchanges();
    EXPECT_EQ("Bootloader QL series", ReadUserSetting("/Settings/Memory"));
    EXPECT_EQ(files.Path(), ReadUserSetting("/Settings/FileFolder"));
}

TEST_F(EndToEnd, FileListDownloadFillsTheChosenFolder)
{
    StartDevice({"--demo"});
    std::set<std::string> deviceFiles;
    for (const auto& entry : std::filesystem::directory_iterator(device->Dir() + "/data"))
        deviceFiles.insert(entry.path().filename().string());
    ASSERT_GE(deviceFiles.size(), 2u);
    const std::string folder = FilePath("received");
    std::filesystem::create_directory(folder);
    StartLoader({{"/Settings/Memory", "E1"}, {"/Settings/ListFolder", "."}});
    const int closedBefore = Occurrences(device->LogText(), kPortClosed);

    loader->ChooseMemory(LoaderUi::kDataMemory);
    loader->DownloadFiles();
    const Desktop::Window dialog = loader->WaitForFileListDialog(kTransferMs);
    loader->ChooseListFolder(dialog, folder);
    loader->CheckAll(dialog);
    Desktop::Screenshot("file-selection-dialog");
    loader->StartDownloads(dialog);

    // The list, then one session per file.
    const int sessions = 1 + static_cast<int>(deviceFiles.size());
    ASSERT_TRUE(device->WaitForLog(kPortClosed, kTransferMs, closedBefore + sessions));
    std::set<std::string> received;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        received.insert(entry.path().filename().string());
    std::set<std::string> expected;
    for (const std::string& name : deviceFiles)
        expected.insert(name + ".txt");
    EXPECT_EQ(expected, received);
    for (const std::string& name : deviceFiles)
        EXPECT_TRUE(
            SameBytes(ReadFile(device->DataFilePath(name)), ReadFile(folder + "/" + name + ".txt")))
            << name;

    ExitAndExpectEnd();
    ExpectSoundExchanges();
    EXPECT_EQ("Data QL series", ReadUserSetting("/Settings/Memory"));
    EXPECT_EQ(folder, ReadUserSetting("/Settings/ListFolder"));
}

TEST_F(EndToEnd, ClosingDuringAnUploadLetsItFinishThenEnds)
{
    // About 1 ms a byte: the upload takes some 6 s, time enough to close the window during it.
    // The device names each frame it takes (-v).
    StartDevice({"--baud", "9600", "-v"});
    const std::string image = RandomImage(6000, 4);
    WriteFile(FilePath("slow.bin"), image);
    StartLoader({{"/Settings/Memory", "E2"}});

    loader->OpenImage(FilePath("slow.bin"));
    loader->SendFile();
    // Some of the image is in: closing now asks, and its default waits for the end.
    ASSERT_TRUE(device->WaitForLog("frame 2:", kTransferMs));
    loader->Exit();
    std::optional<Desktop::Window> question;
    ASSERT_TRUE(PollUntil(
        [&] {
            for (const Desktop::Window& window : desktop.VisibleWindows(loader->Process().Pid()))
                if (!window.popup && window.name == "Send file")
                    question = window;
            return question.has_value();
        },
        kTransferMs));
    desktop.Focus(*question);
    desktop.Keys({"Return"});
    const bool runningAfterClose = loader->Process().Running();
    const bool completeAtClose = device->LogText().find("E2: upload complete") != std::string::npos;
    ASSERT_FALSE(completeAtClose) << "File / Exit came after the upload: nothing was closed during it";
    EXPECT_TRUE(runningAfterClose) << "the program ended at once, during its upload";

    ASSERT_TRUE(loader->Process().WaitForExit(kTransferMs)) << "the program did not end after its upload";
    EXPECT_EQ(0, loader->Process().ExitStatus());
    // The upload ran to its end before the program ended: the whole image is stored, the closing
    // ETB came, and the port was closed after that.
    EXPECT_TRUE(SameBytes(image, ReadFile(device->EMemoryPath(2))));
    const std::string log = device->LogText();
    const std::size_t complete = log.find("E2: upload complete");
    ASSERT_NE(std::string::npos, complete);
    EXPECT_NE(std::string::npos, log.find(kPortClosed, complete));
    ExpectSoundExchanges();
    EXPECT_EQ("E2", ReadUserSetting("/Settings/Memory"));
    // Written only at the orderly end: the store was saved after the window was gone.
    EXPECT_EQ("8", ReadUserSetting("/Settings/Databits"));
}
} // namespace
