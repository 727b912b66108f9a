// The worker with its real protocol and serial port, the test playing the device on a
// pseudo-terminal mapped to a port number.
#include "Kody/Watek.h"
#include "link/ctb/SerialPort.h"
#include "tests/support/DeviceRecords.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ReportSink.h"
#include "tests/support/RunningWorker.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <termios.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{
using Reports = std::vector<ReportSink::Report>;

class SerialBinding : public ::testing::Test
{
protected:
    void Post(CZadanie::tCOMMANDS code, const wxString& text = wxString())
    {
        queue.DodajZadanie(CZadanie(code, text), CKolejka::PRIORITY_NORMAL);
    }
    void Start()
    {
        worker.emplace(queue);
        ASSERT_TRUE(worker->Running());
    }

    TempHome home; // the port mapping may look into the settings file
    PtyPair pty;
    ScopedEnv com7{"MIROLAN_COM7", pty.SlavePath().c_str()};
    ReportSink sink;
    CKolejka queue{&sink};
    std::optional<RunningWorker> worker; // last: it ends before the port and the queue go
};
} // namespace

TEST_F(SerialBinding, LongProtocolTalksThroughThePortWithTheStringsLineSettings)
{
    Start();
    Post(CZadanie::CMD_SET_MEMORY, "Data QL series");
    Post(CZadanie::CMD_SET_PROTOCOL, "LONG");
    // Short order time-out: the list ends when the device falls silent.
    Post(CZadanie::CMD_SET_INTERFACE, "COM;com7;19200;8;0;2;0;1;30;1000;1000");
    Post(CZadanie::CMD_LIST_FILES);

    EXPECT_EQ("OSK\r\n", pty.Read(5, std::chrono::seconds(5)));
    // The port is open now: its line settings are those of the string (as far as a
    // pseudo-terminal keeps them: it always runs 8 bits without parity).
    termios line{};
    ASSERT_EQ(0, tcgetattr(pty.MasterFd(), &line));
    EXPECT_EQ(B19200, cfgetospeed(&line));
    EXPECT_EQ(CSTOPB, line.c_cflag & CSTOPB);
    EXPECT_EQ(IXON | IXOFF, line.c_iflag & (IXON | IXOFF));
    ASSERT_TRUE(pty.Write(ListEntry("F1") + ListEntry("") + ListEntry("F2")));

    ASSERT_TRUE(sink.WaitForCode(CZadanie::CMD_FILE_NAME));
    Post(CZadanie::CMD_NEXT_FILE_NAME);
    Post(CZadanie::CMD_NEXT_FILE_NAME);
    Post(CZadanie::CMD_EXIT);
    ASSERT_TRUE(sink.WaitForCode(CZadanie::CMD_EXIT));
    const Reports expected{
        {6001, "", 1},       {6014, "Data QL series", 0}, {6017, "F1", 0},
        {6017, "F2", 0},     {6017, "", 0},               {5006, "", 1},
    };
    EXPECT_EQ(expected, sink.Reports());
}

TEST_F(SerialBinding, APortThatCannotBeOpenedGivesTheOpenFailureAndSaysWhy)
{
    // Held by another program: the worker's open must fail.
    ctb::SerialPort holder;
    ASSERT_GE(holder.Open(pty.SlavePath().c_str(), nullptr), 0);
    const ScopedEnv com8("MIROLAN_COM8", "/nonexistent/mirolan-test-port");
    Start();
    Post(CZadanie::CMD_SET_MEMORY, "E1");
    Post(CZadanie::CMD_SET_PROTOCOL, "LONG");
    Post(CZadanie::CMD_SET_INTERFACE, "COM;com8;9600;8;0;1;0;0;30;30;30");
    // A usable image and target: only the port stands in the way.
    TempDir files;
    const std::string image = files.Path() + "/image.bin";
    WriteFile(image, "");
    Post(CZadanie::CMD_UPLOAD, wxString::FromUTF8(image));
    Post(CZadanie::CMD_SET_INTERFACE, "COM;com7;9600;8;0;1;0;0;30;30;30");
    Post(CZadanie::CMD_DOWNLOAD, wxString::FromUTF8(files.Path() + "/target.bin"));
    Post(CZadanie::CMD_EXIT);
    ASSERT_TRUE(sink.WaitForCode(CZadanie::CMD_EXIT));
    const Reports expected{{6001, "", 1},  {6014, "E1", 0},          {6016, "", -1},
                           {6023, "COM8 absent", 0}, {6015, "", -1}, {6023, "COM7 busy", 0},
                           {5006, "", 1}};
    EXPECT_EQ(expected, sink.Reports());
}
