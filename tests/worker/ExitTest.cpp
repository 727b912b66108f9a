// The worker's end: the exit that comes while a transfer runs, and a window that goes as soon as
// the exit has been reported.
#include "Kody/Watek.h"
#include "tests/support/ReportSink.h"
#include "tests/support/RunningWorker.h"
#include "tests/worker/FakeDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace
{
using Reports = std::vector<ReportSink::Report>;
using Lines = std::vector<std::string>;

const char kLink[] = "COM;com3;9600;8;0;1;0;0;1111;2222;3333";
const char kUploadLine[] = "upload E2 /big.bin 1111 2222 via com3";
constexpr int kSteps = 400;

// What the main window is to the worker: the queue and the target of its reports.
struct Window
{
    void Post(CZadanie::tCOMMANDS code, const wxString& text = wxString())
    {
        queue.DodajZadanie(CZadanie(code, text), CKolejka::PRIORITY_NORMAL);
    }
    void StartUpload()
    {
        Post(CZadanie::CMD_SET_MEMORY, "E2");
        Post(CZadanie::CMD_SET_PROTOCOL, "LONG");
        Post(CZadanie::CMD_SET_INTERFACE, kLink);
        Post(CZadanie::CMD_UPLOAD, "/big.bin");
    }

    ReportSink sink;
    CKolejka queue{&sink};
};

// A device whose uploads report kSteps percentages and stop half-way until released.
std::shared_ptr<DeviceLog> HeldDevice(int result)
{
    auto log = std::make_shared<DeviceLog>();
    log->SetUploadProgress(kSteps);
    log->SetResult("/big.bin", result);
    log->HoldUploads();
    return log;
}

// Everything the worker reports for StartUpload and an exit, in order.
Reports UploadThenExit(int result, const wxString& sentence = wxString())
{
    Reports reports{{CZadanie::CMD_THREAD_STARTED, "", 1}, {CZadanie::CMD_MEMORY_SHOWN, "E2", 0}};
    for (int step = 0; step < kSteps; ++step)
        reports.push_back({CZadanie::CMD_PROGRESS, "", step});
    reports.push_back({CZadanie::CMD_UPLOAD_RESULT, sentence, result});
    reports.push_back({CZadanie::CMD_EXIT, "", 1});
    return reports;
}
} // namespace

TEST(WorkerExit, QueuedDuringATransferComesAfterItsResultWithNothingLostOrTwice)
{
    const auto log = HeldDevice(-5);
    Window window;
    RunningWorker worker(window.queue, 0, log->Factories());
    ASSERT_TRUE(worker.Running());
    window.StartUpload();
    ASSERT_TRUE(log->WaitForLine(kUploadLine));
    window.Post(CZadanie::CMD_EXIT);
    window.Post(CZadanie::CMD_SET_MEMORY, "after exit");
    // The worker is in the transfer: both wait.
    EXPECT_EQ(2, window.queue.Stacksize());
    log->ReleaseUploads();
    ASSERT_TRUE(worker.WaitForEnd());
    // Looked at once the thread has gone: nothing came after the exit either.
    EXPECT_EQ(UploadThenExit(-5, "The bootloader did not say that it is ready to receive (no 'C'). "
                                 "E2 was not touched"),
              window.sink.Reports());
    EXPECT_EQ(1, window.queue.Stacksize());
    const Lines lines = log->Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ((Lines{"protocol gone", "interface com3 gone"}), Lines(lines.end() - 2, lines.end()));
}

TEST(WorkerExit, AWindowGoneRightAfterTheExitReportIsNeverReachedAgain)
{
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        const auto log = HeldDevice(0);
        ThreadEnd end; // the thread may outlive the window, not this
        auto window = std::make_unique<Window>();
        auto* worker = new CWatekRoboczy(&window->queue, 0, log->Factories());
        worker->SignalEndTo(&end);
        ASSERT_EQ(wxTHREAD_NO_ERROR, worker->Run());
        window->StartUpload();
        ASSERT_TRUE(log->WaitForLine(kUploadLine));
        window->Post(CZadanie::CMD_EXIT);
        log->ReleaseUploads();
        ASSERT_TRUE(window->sink.WaitForCode(CZadanie::CMD_EXIT));
        const Reports atExit = window->sink.Reports();
        // Every other round the window goes at once, as the main window does, while the thread
        // is still ending: a report or a look into the queue after the exit would reach a
        // destroyed object (the sanitizer builds say so). Otherwise it stays, to show that
        // nothing came after the exit.
        if (round % 2 == 0)
            window.reset();
        ASSERT_TRUE(end.Wait(std::chrono::seconds(10)));
        EXPECT_EQ(UploadThenExit(0), atExit);
        if (window)
        {
            EXPECT_EQ(atExit, window->sink.Reports());
        }
    }
}
