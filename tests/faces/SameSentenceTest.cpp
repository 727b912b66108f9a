// One upload that goes wrong half-way, once through the window's worker and once through
// mirolan-cli: the user of either learns the same of what it means and what the memory holds.
#include "Kody/Watek.h"
#include "tests/cli/CliFixture.h"
#include "tests/support/ReportSink.h"
#include "tests/support/RunningWorker.h"

#include <cstdlib>

namespace
{
struct FaultCase
{
    std::vector<std::string> fault;
    const char* holds; // what the memory holds, as both faces must say it
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.fault[0] << " " << c.fault[1];
}

class BothFaces : public CliDeviceTest, public ::testing::WithParamInterface<FaultCase>
{
protected:
    // The window's face: the real worker on COM1, with the time-outs the command line gets.
    std::string WorkerSentence(const std::string& image)
    {
        setenv("MIROLAN_COM1", Device().SlavePath().c_str(), 1);
        ReportSink sink;
        CKolejka queue(&sink);
        RunningWorker worker(queue);
        EXPECT_TRUE(worker.Running());
        Post(queue, CZadanie::CMD_SET_MEMORY, "E2");
        Post(queue, CZadanie::CMD_SET_PROTOCOL, "LONG");
        Post(queue, CZadanie::CMD_SET_INTERFACE, "COM;com1;9600;8;0;1;0;0;200;100;200");
        Post(queue, CZadanie::CMD_UPLOAD, wxString::FromUTF8(image));
        EXPECT_TRUE(sink.WaitForCode(CZadanie::CMD_UPLOAD_RESULT, std::chrono::seconds(30)));
        unsetenv("MIROLAN_COM1");
        for (const ReportSink::Report& report : sink.Reports())
            if (report.code == CZadanie::CMD_UPLOAD_RESULT)
            {
                EXPECT_NE(0, report.value);
                return report.text.utf8_string();
            }
        return {};
    }
    static void Post(CKolejka& queue, CZadanie::tCOMMANDS code, const wxString& text)
    {
        queue.DodajZadanie(CZadanie(code, text), CKolejka::PRIORITY_NORMAL);
    }
    // The command line's face: the lines it says after the failure, each indented by two blanks,
    // joined as one sentence.
    static std::string CliSentence(const std::string& err)
    {
        std::string sentence;
        for (const std::string& line : Lines(err))
            if (line.compare(0, 2, "  ") == 0)
                sentence += (sentence.empty() ? "" : " ") + line.substr(2);
        return sentence;
    }
};

TEST_P(BothFaces, SayTheSameOfAnUploadThatWentWrong)
{
    const FaultCase& c = GetParam();
    const std::string image = WorkPath("fw.bin");
    WriteBytes(image, RandomBytes(4096, 7));
    std::vector<std::string> options = {"--demo"};
    options.insert(options.end(), c.fault.begin(), c.fault.end());

    StartDevice(options);
    const std::string window = WorkerSentence(image);
    StartDevice(options);
    const CliResult r = Run({"upload", "--memory", "E2", "--write-timeout", "100", image});
    EXPECT_EQ(1, r.status) << r.err;

    EXPECT_NE(std::string::npos, window.find(c.holds)) << window;
    EXPECT_EQ(CliSentence(r.err), window) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BothFaces,
    ::testing::Values(
        FaultCase{{"--silent-at", "frame:5"},
                  "E2 holds a partial image (1024 of 4096 bytes): run the upload again"},
        FaultCase{{"--silent-at", "wake"}, "E2 was not touched"}));
} // namespace
