// What a close request does to the worker's transfer: where an upload stands decides, and a stop
// raised from the window's thread ends the real port's waits on the worker's.
#include "Kody/ThreadEnd.h"
#include "Kody/TransferStop.h"
#include "Kody/Watek.h"
#include "tests/support/DevSim.h"
#include "tests/support/ReportSink.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

using namespace std::chrono_literals;

namespace
{
using Step = TransferStop::Step;

// The first close while an image goes out returns Ask with the memory's name and raises nothing; a
// second returns Wait. In the other cases Closing raises the stop itself and returns Stopped with
// no name.
TEST(TransferStopSteps, AsksOnlyWhileAnImageGoesOutAndOncePerUpload)
{
    const struct
    {
        const char* name;
        // Brings the stop to the state under test; the Closing that is checked comes after it.
        std::function<void(TransferStop&)> before;
        Step step;
        const char* memory;
        bool raised;
    } cases[] = {
        {"no upload", [](TransferStop&) {}, Step::Stopped, "", true},
        {"upload waiting", [](TransferStop& s) { s.UploadStarts("E1"); }, Step::Stopped, "", true},
        {"image going out",
         [](TransferStop& s) {
             s.UploadStarts("E3");
             s.ImageBegins();
         },
         Step::Ask, "E3", false},
        {"asked already",
         [](TransferStop& s) {
             s.UploadStarts("E3");
             s.ImageBegins();
             // This close uses up the question, so the one under test gets Wait.
             s.Closing();
         },
         Step::Wait, "E3", false},
        {"stopped after asking",
         [](TransferStop& s) {
             s.UploadStarts("E3");
             s.ImageBegins();
             s.Closing();
             // Once stopped, a further close is neither Ask nor Wait, although the upload has not
             // ended yet.
             s.Stop();
         },
         Step::Stopped, "", true},
        {"the next upload's image",
         [](TransferStop& s) {
             s.UploadStarts("E3");
             s.ImageBegins();
             s.Closing();
             // The end of an upload also clears its question: without that, the image for E4 would
             // get Wait and nobody would be asked about it.
             s.UploadEnds();
             s.UploadStarts("E4");
             s.ImageBegins();
         },
         Step::Ask, "E4", false},
        {"upload over",
         [](TransferStop& s) {
             s.UploadStarts("E3");
             s.ImageBegins();
             s.UploadEnds();
         },
         Step::Stopped, "", true},
    };
    for (const auto& c : cases)
    {
        // A new object for each case, since a raised stop or an asked question would carry over
        // into the next.
        TransferStop stop;
        c.before(stop);
        const TransferStop::OnClose close = stop.Closing();
        EXPECT_EQ(c.step, close.step) << c.name;
        EXPECT_EQ(c.memory, close.memory) << c.name;
        // Ask and Wait must leave the link alone, so that the image keeps going out until somebody
        // decides.
        EXPECT_EQ(c.raised, stop.Link().Raised()) << c.name;
    }
}

// Ten minutes each: a transfer that waited any of them out would miss every deadline below.
const char kPatientLine[] = "COM;com1;9600;8;0;1;0;0;600000;600000;600000";

// The worker on a real port to the simulated device, with a stop as the window hands it over.
class StoppedWorker : public ::testing::Test
{
protected:
    void Start(const std::vector<std::string>& options)
    {
        device = std::make_unique<DevSim>(options);
        // Set before the thread starts, because changing the environment while another thread
        // reads it is a race.
        setenv("MIROLAN_COM1", device->SlavePath().c_str(), 1);
        auto* worker = new CWatekRoboczy(&queue, 0);
        // Both are handed over before Run, so the thread has them from its first step.
        worker->SignalEndTo(&end);
        worker->StopWith(&stop);
        // Tells TearDown whether there is a thread to end and wait for.
        started = worker->Run() == wxTHREAD_NO_ERROR;
        ASSERT_TRUE(started);
        Post(CZadanie::CMD_SET_PROTOCOL, "LONG");
        Post(CZadanie::CMD_SET_INTERFACE, kPatientLine);
    }
    void TearDown() override
    {
        if (started)
        {
            // The stop comes before the exit command: a transfer still waiting on its ten-minute
            // time-outs would otherwise keep the worker from reaching that command.
            stop.Stop();
            Post(CZadanie::CMD_EXIT);
            if (!end.Wait(10s))
            {
                ADD_FAILURE() << "the worker's thread did not end";
                // Going on would destroy the queue, the sink and the stop while the thread may
                // still be using them, so the whole run ends here.
                std::abort();
            }
        }
        unsetenv("MIROLAN_COM1");
    }
    void Post(CZadanie::tCOMMANDS code, const wxString& text = wxString())
    {
        queue.DodajZadanie(CZadanie(code, text), CKolejka::PRIORITY_NORMAL);
    }

    TempDir work;
    std::unique_ptr<DevSim> device;
    TransferStop stop;
    ReportSink sink;
    CKolejka queue{&sink};
    ThreadEnd end;
    bool started = false;
};

TEST_F(StoppedWorker, AWaitForTheReadySignEndsAtOnceAndSoDoesTheNextUpload)
{
    const std::string image = work.Path() + "/fw.bin";
    WriteFile(image, std::string(512, '\x11'));
    Start({"--silent-at", "c"});
    Post(CZadanie::CMD_SET_MEMORY, "Bootloader QL series");
    Post(CZadanie::CMD_UPLOAD, image);
    // Closing before the simulator has gone silent would test an upload that is still waiting in
    // the queue, not one waiting for the device.
    ASSERT_TRUE(device->WaitForLog("fault: ", 10000)) << device->LogText();

    // Stopped and not Ask: the upload has started but its image has not begun, so there is nothing
    // to ask about.
    EXPECT_EQ(Step::Stopped, stop.Closing().step);
    ASSERT_TRUE(sink.WaitForCode(CZadanie::CMD_UPLOAD_RESULT, 20s));
    Post(CZadanie::CMD_SET_MEMORY, "E1");
    // The stop is still raised, so this upload must fail quickly too, without waiting out ten
    // minutes.
    Post(CZadanie::CMD_UPLOAD, image);
    // Waiting for the code alone would be satisfied by the first upload's result, so the results
    // are counted.
    ASSERT_TRUE(sink.WaitFor(
        [](const std::vector<ReportSink::Report>& reports) {
            int results = 0;
            for (const auto& report : reports)
                results += report.code == CZadanie::CMD_UPLOAD_RESULT;
            return results == 2;
        },
        20s));
    for (int value : sink.Values(CZadanie::CMD_UPLOAD_RESULT))
        EXPECT_NE(0, value);
}

TEST_F(StoppedWorker, AnImageUnderWayIsAskedAboutAndStopsWhenTold)
{
    const std::string image = work.Path() + "/fw.bin";
    // At 2400 baud and ten bits a byte, 16384 bytes need about 68 seconds (16384 / 240), which
    // leaves ample time to close while the image is going out.
    WriteFile(image, std::string(16 * 1024, '\x22'));
    Start({"--baud", "2400"});
    Post(CZadanie::CMD_SET_MEMORY, "E1");
    Post(CZadanie::CMD_UPLOAD, image);
    // Progress above 0 shows that part of the image has gone out; a report of 0 would not prove
    // it.
    ASSERT_TRUE(sink.WaitFor(
        [](const std::vector<ReportSink::Report>& reports) {
            for (const auto& report : reports)
                if (report.code == CZadanie::CMD_PROGRESS && report.value > 0)
                    return true;
            return false;
        },
        20s));

    const TransferStop::OnClose close = stop.Closing();
    EXPECT_EQ(Step::Ask, close.step);
    EXPECT_EQ("E1", close.memory);
    // Closing has only asked so far; it takes this call to end the transfer, as when the user
    // confirms.
    stop.Stop();
    ASSERT_TRUE(sink.WaitForCode(CZadanie::CMD_UPLOAD_RESULT, 20s));
    for (const auto& report : sink.Reports())
        if (report.code == CZadanie::CMD_UPLOAD_RESULT)
        {
            // A stopped upload must not pass for a success, and its text must say that the memory
            // now holds part of an image.
            EXPECT_NE(0, report.value);
            EXPECT_NE(wxNOT_FOUND, report.text.Find("E1 holds a partial image")) << report.text;
        }
}
} // namespace
