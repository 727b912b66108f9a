// The parts of mirolan-cli, in-process: saved settings, the byte meter and trace,
// the progress listener and display, the messages.
#include "cli/LinkSettings.h"
#include "transfer/Meanings.h"
#include "link/MeteredInterface.h"
#include "cli/ProgressDisplay.h"
#include "link/TraceInterface.h"
#include "config/ProgramConfig.h"
#include "protocol/LongProtocol.h"
#include "protocol/ProgressListener.h"
#include "tests/cli/CliRun.h"
#include "tests/support/DeviceRecords.h"
#include "tests/support/FakeInterface.h"
#include "tests/support/TempHome.h"
#include "version/Version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace
{
TEST(CliSavedSettings, WithNothingSavedTheWindowsDefaultsAndNoFileWritten)
{
    TempHome home;
    std::vector<std::string> notes;
    const InterfaceParams p = SavedInterfaceParams(notes);
    // The fields are port, baud rate, data bits, parity, stop bits, RTS/CTS, Xon/Xoff, then the
    // order, write and read time-outs in milliseconds.
    EXPECT_EQ(FormatInterfaceParams(p), "COM;com1;9600;8;0;1;0;0;1000;15000;2000");
    EXPECT_TRUE(notes.empty());
    // Reading the settings must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(home.ConfigFile()));
}

TEST(CliSavedSettings, ReadAsTheWindowReadsThem)
{
    TempHome home;
    {
        // The block destroys this object before the settings are read back, so nothing below
        // depends on it still being alive.
        CProgramConfig config;
        // Comes back as \\.\com10: Windows needs that prefix for port numbers above 9, while COM1
        // stays a plain com1.
        config.SetParam("/Settings/Port", "COM10");
        // The leading blanks are skipped and the value reads as 300.
        config.SetParam("/Settings/Baudrate", "      300");
        config.SetParam("/Settings/Databits", "7");
        config.SetParam("/Settings/Parity", "odd");
        config.SetParam("/Settings/Stopbit", "2");
        config.SetParam("/Settings/RTS_CTS", "true"); // only "1" is on
        config.SetParam("/Settings/Xon_Xoff", "1");
        config.SetParam("/Settings/OrderTimeout", "-20");
        // Too large for an int, so it is held at 2147483647 and gives no note.
        config.SetParam("/Settings/WriteTimeout", "99999999999");
        // The leading digits count and the rest is ignored, which gives 1500, also without a note.
        config.SetParam("/Settings/ReadTimeout", "1500ms");
    }
    std::vector<std::string> notes;
    // A time-out that is not above 0 is the default, as in the window's worker.
    EXPECT_EQ(FormatInterfaceParams(SavedInterfaceParams(notes)),
              "COM;\\\\.\\com10;300;7;1;2;0;1;1000;2147483647;1500");
    // Only the rejected time-out is reported. The other odd values above were accepted in some
    // form and stay silent.
    EXPECT_EQ(notes, std::vector<std::string>{"saved OrderTimeout '-20': the order time-out is not a "
                                              "positive number of milliseconds; using 1000 ms"});
}

TEST(CliSavedSettings, ValuesTheWindowCouldNotHoldFallBackWithANote)
{
    TempHome home;
    {
        CProgramConfig config;
        config.SetParam("/Settings/Port", "ttyUSB0");
        // A baud rate that cannot be read gives 4800, not the 9600 used when none is saved.
        config.SetParam("/Settings/Baudrate", "fast");
        config.SetParam("/Settings/Parity", "sometimes");
    }
    std::vector<std::string> notes;
    // The dialog's initial entries, as the window keeps them: COM1, 4800 baud, no parity.
    EXPECT_EQ(FormatInterfaceParams(SavedInterfaceParams(notes)),
              "COM;com1;4800;8;0;1;0;0;1000;15000;2000");
    // One note for each of the three rejected settings; those that were never saved take their
    // defaults without one.
    EXPECT_EQ(notes.size(), 3u);
}

TEST(CliMeter, CountsWhatWentOutAndCameInAndSeesAFailedOpen)
{
    FakeInterface fake;
    MeteredInterface meter(fake);
    int calls = 0;
    // Set before Connect, so the count of calls checked below also shows that connecting does not
    // call the listener.
    meter.SetListener([&] { ++calls; });
    ASSERT_EQ(meter.Connect(), 0);
    EXPECT_FALSE(meter.ConnectFailed());

    char data[16] = "OSK\r\n";
    char* buffer = data;
    unsigned length = 5;
    // Sends 5 bytes and asks for no reply. The next call sends 3 and wants 4 but finds only the 2
    // that were fed, and the last read asks for 13 and gets 3.
    meter.SendAndRead(buffer, length, 0, 10, 1);
    fake.Feed("ab");
    length = 3;
    meter.SendAndRead(buffer, length, 4, 10, 0);
    fake.Feed("xyz");
    length = 13;
    meter.Read(buffer, length, 10);
    // 5 + 3 bytes sent and 2 + 3 received: a short reply counts for what arrived, not for what was
    // asked. The listener ran once for each of the three transfers.
    EXPECT_EQ(meter.Sent(), 8u);
    EXPECT_EQ(meter.Received(), 5u);
    EXPECT_EQ(calls, 3);

    meter.ResetCounts();
    EXPECT_EQ(meter.Sent() + meter.Received(), 0u);
    meter.Disconnect();
    // The same meter has already connected once, so the flag must follow the latest attempt.
    fake.FailConnect();
    EXPECT_NE(meter.Connect(), 0);
    EXPECT_TRUE(meter.ConnectFailed());
}

TEST(CliTrace, EveryByteBothWaysInHexWithTimes)
{
    FakeInterface fake;
    FilePtr file(std::tmpfile());
    ASSERT_TRUE(file);
    std::FILE* raw = file.get();
    {
        // The trace closes its file: give it a second handle onto the same one.
        TraceInterface trace(fake, fdopen(dup(fileno(raw)), "w"), "mirolan-cli");
        trace.Note("upload into \"E1\"");
        trace.Connect();
        // Fed before the send, so the one-byte reply is already waiting when the trace asks for
        // it.
        fake.Feed("\x06");
        char data[64] = "\x05";
        char* buffer = data;
        unsigned length = 1;
        trace.SendAndRead(buffer, length, 1, 100, 0);
        length = 13;
        // Nothing is left to read here, and the trace records the silence with the wanted length
        // and the time-out.
        trace.Read(buffer, length, 200); // silence
        // The pieces are joined at run time because a hex escape takes every hex digit after it:
        // written as one literal, the A's would become part of the \x02.
        const std::string frame = "\x02" + std::string(17, 'A') + "\x03";
        std::copy(frame.begin(), frame.end(), data);
        length = static_cast<unsigned>(frame.size());
        // 19 bytes, so the dump needs a second line, which starts at offset 16 and holds the last
        // 3. No reply is wanted, and so no entry for one follows.
        trace.SendAndRead(buffer, length, 0, 0, 1);
        trace.Disconnect();
    }
    const std::string text = Contents(raw);
    // The hex part is always 48 characters wide, three for each of 16 bytes: one byte is 2
    // characters and 46 blanks, three bytes are 8 and 40. Bytes that do not print show as dots.
    const std::vector<std::string> expected = {
        "# upload into \"E1\"",
        "open",
        "->    05" + std::string(46, ' ') + "|.|",
        "<-    06" + std::string(46, ' ') + "|.|",
        "<-    nothing (13 wanted within 200 ms)",
        "->    02 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 |.AAAAAAAAAAAAAAA|",
        "+16   41 41 03" + std::string(40, ' ') + "|AA.|",
        "close",
    };
    std::vector<std::string> entries = TraceEntries(text);
    // Stops the test here if the two heading entries are missing; the indexing and the erase below
    // rely on them.
    ASSERT_GE(entries.size(), 2u);
    // The program and its version head the trace.
    EXPECT_EQ(entries[0], "# mirolan-cli " MIROLAN_VERSION) << text;
    EXPECT_EQ(entries[1].rfind("# trace started ", 0), 0u) << text;
    entries.erase(entries.begin(), entries.begin() + 2);
    EXPECT_EQ(entries, expected) << text;
}

// The command-line tool runs a protocol per port on its own threads, with no worker: the
// percentages must reach its listener while the transfer runs, not queued until the end.
TEST(CliProgressListener, ThePercentagesOfATransferArriveWhileItRuns)
{
    TempDir dir;
    FakeInterface fake;
    // Four header records, the second holding the count of 3, and then the three values: seven
    // chunks in all.
    for (const char* header : {"Liczno", "3", "Pomiary", "Nr"})
        fake.Feed(Padded(header, 25));
    for (int i = 0; i < 3; ++i)
        fake.Feed(Padded("1.0", 12));

    // Notes with each percentage how many chunks were still unread at that moment. Reports held
    // back until the end would all show 0.
    struct Listener : ProgressListener
    {
        void Progress(int percent) override
        {
            progress.push_back(percent);
            pendingAtReport.push_back(fake->PendingChunks());
        }
        // A local class cannot use the enclosing function's variables, so it gets the interface
        // through this pointer. It must be set before the download starts, because Progress
        // dereferences it.
        FakeInterface* fake = nullptr;
        std::vector<int> progress;
        std::vector<std::size_t> pendingAtReport;
    } listener;
    listener.fake = &fake;
    CLongProtocol protocol(nullptr);
    protocol.SetProgressListener(&listener);
    protocol.SetInterface(&fake);
    EXPECT_EQ(protocol.download("Data QL series", wxString(dir.Path() + "/X.txt"), 10, 10), 0);
    // 33 comes after the first of three values, when five chunks have been read and two remain;
    // 100 comes when none is left.
    EXPECT_EQ(listener.progress, (std::vector<int>{0, 33, 100}));
    // Each came as it was made: 0 right after the count record.
    EXPECT_EQ(listener.pendingAtReport, (std::vector<std::size_t>{5, 2, 0}));
}

TEST(CliProgressDisplay, LinesOnlyWhenThePercentageMoves)
{
    FilePtr file(std::tmpfile());
    {
        OutputBoard board(ProgressStyle::Lines, file.get(), nullptr);
        ProgressDisplay display(board, board.AddRow(), "POM002", 0);
        display.Bytes(100); // no percentage yet: nothing
        // Prints the first line, with the 100 bytes reported before it. The next two calls leave
        // the percentage at 0 and print nothing, but the 200 bytes show up in the line for 85.
        display.Percent(0);
        display.Bytes(200);
        display.Percent(0);
        display.Percent(85);
        // The block bootloader's last report goes past 100; only the end shows 100 %.
        display.Percent(136);
        display.Finish(true);
    }
    const std::vector<std::string> lines = Lines(Contents(file.get()));
    // Lines for 0, 85 and 100 only: the 136 gives none.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("POM002:   0%  100 B", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("POM002:  85%  200 B", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 5), " left") << lines[1];
    EXPECT_EQ(lines[2].rfind("POM002: 100%  200 B", 0), 0u) << lines[2];
}

TEST(CliProgressDisplay, WithoutReportsThePercentageComesFromTheBytes)
{
    FilePtr file(std::tmpfile());
    {
        OutputBoard board(ProgressStyle::Lines, file.get(), nullptr);
        // With a total of 1000 the bytes alone give the percentage, so 250 is 25 %.
        ProgressDisplay display(board, board.AddRow(), "upload", 1000);
        display.Bytes(250);
        display.Bytes(1000);
    }
    const std::vector<std::string> lines = Lines(Contents(file.get()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("upload:  25%", 0), 0u) << lines[0];
    // All bytes are through, yet 99 is shown, because 100 is kept for a successful Finish, which
    // is not called here.
    EXPECT_EQ(lines[1].rfind("upload:  99%", 0), 0u) << lines[1];
}

TEST(CliProgressDisplay, QuietShowsNothingAndABarEndsItsLine)
{
    FilePtr quiet(std::tmpfile()), bar(std::tmpfile());
    {
        OutputBoard quietBoard(ProgressStyle::Quiet, quiet.get(), nullptr);
        ProgressDisplay a(quietBoard, quietBoard.AddRow(), "x", 10);
        a.Percent(50);
        // The board is declared before its display so that it is destroyed after it; the display
        // works on it by reference.
        OutputBoard barBoard(ProgressStyle::Bar, bar.get(), nullptr);
        ProgressDisplay b(barBoard, barBoard.AddRow(), "x", 10);
        b.Percent(50);
    }
    EXPECT_EQ(Contents(quiet.get()), "");
    const std::string text = Contents(bar.get());
    // 50 % fills 12 of the 24 cells. The newline at the end is there although Finish was never
    // called.
    EXPECT_EQ(text.rfind("\rx [############............]  50%", 0), 0u) << text;
    EXPECT_EQ(text.back(), '\n');
}

TEST(CliProgressDisplay, Figures)
{
    ProgressSnapshot s;
    s.percent = 50;
    s.bytes = 2048;
    s.seconds = 2;
    // 2048 bytes in 2 seconds is 1.0 KiB/s, and the second half needs another 2 seconds.
    EXPECT_EQ(FormatProgressFigures(s), " 50%  2.0 KiB  1.0 KiB/s  0:02 left");
    // -1 stands for an unknown percentage. With no time passed there is no rate, and so neither
    // the speed nor the time left is shown.
    s.percent = -1;
    s.bytes = 3 * 1024 * 1024;
    s.seconds = 0;
    EXPECT_EQ(FormatProgressFigures(s), " --%  3.0 MiB");
}

TEST(CliMessages, APortThatMayNotBeOpenedPointsAtTheDialoutGroup)
{
    const std::string text =
        OpenFailureText("COM5", "/dev/ttyUSB0", ctb::OpenError::PermissionDenied);
    // The name the user gave comes first and the device follows in brackets. When both are the
    // same, as below, it appears once.
    EXPECT_EQ(text.rfind("COM5 (/dev/ttyUSB0): permission denied", 0), 0u) << text;
    EXPECT_NE(text.find("sudo adduser $USER dialout"), std::string::npos) << text;
    EXPECT_EQ(OpenFailureText("/dev/x", "/dev/x", ctb::OpenError::Busy),
              "/dev/x: in use by another program; close it and try again");
    // The detail naming the process replaces the general wording, and the advice after it stays.
    EXPECT_EQ(OpenFailureText("/dev/x", "/dev/x", ctb::OpenError::Busy,
                              "in use by process 1234 (minicom)"),
              "/dev/x: in use by process 1234 (minicom); close it and try again");
}
} // namespace
