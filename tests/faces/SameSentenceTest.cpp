// One upload that goes wrong half-way, once through the window (with its real worker) and once
// through mirolan-cli: the user of either learns the same of what it means and what the memory
// holds.
#include "Kody/Watek.h"
#include "tests/cli/CliRun.h"
#include "tests/gui/support/FrameFixture.h"
#include "tests/support/DevSim.h"
#include "tests/support/RunningWorker.h"
#include "tests/support/TestFiles.h"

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

// The line and time-outs both faces use: short, for a device that answers at once.
const char kLine[] = "COM;com1;9600;8;0;1;0;0;200;100;200";

class BothFaces : public FrameFixture, public ::testing::WithParamInterface<FaultCase>
{
protected:
    std::vector<std::string> Options() const
    {
        std::vector<std::string> options = {"--demo"};
        options.insert(options.end(), GetParam().fault.begin(), GetParam().fault.end());
        return options;
    }
    // The window's face: Send file with E2, then field 0's tooltip once the result is there.
    wxString WindowTip(const std::string& image)
    {
        DevSim device(Options());
        setenv("MIROLAN_COM1", device.SlavePath().c_str(), 1);
        RunningWorker worker(*frame->GetQueue());
        EXPECT_TRUE(worker.Running());
        // The window configures the worker when it starts, from its settings; the line given
        // here comes after that and wins.
        EXPECT_TRUE(WaitUntil([this] { return !Status(1).empty(); }));
        frame->GetQueue()->DodajZadanie(CZadanie(CZadanie::CMD_SET_INTERFACE, kLine),
                                        CKolejka::PRIORITY_NORMAL);
        Open(wxString::FromUTF8(image), 0);
        Command(MainFrm::ID_MENUPAMIECE2);
        Command(MainFrm::ID_MENUITEM10);
        // A failed result's tip is more than its status text; the window says it in a box too.
        bool ended = false;
        wxString boxed;
        wxTEST_DIALOG(ended = WaitUntil(
                          [this] {
                              const wxString tip = frame->GetResultTip();
                              return tip != "Upload in progress..." && tip != Status(0);
                          },
                          std::chrono::seconds(30)),
                      ExpectDialog<wxMessageDialog>([&boxed](wxMessageDialog* box) {
                          boxed = box->GetMessage();
                          EXPECT_EQ("Send file", box->GetTitle());
                          return wxID_OK;
                      }));
        EXPECT_TRUE(ended) << Status(0);
        EXPECT_EQ(frame->GetResultTip(), boxed);
        unsetenv("MIROLAN_COM1");
        return frame->GetResultTip();
    }
    // The command line's face: the lines it says after its error line, each indented by two
    // blanks, joined as one sentence.
    std::string CliSentence(const std::string& image)
    {
        DevSim device(Options());
        const CliResult r = RunCli({"upload", "--memory", "E2", "--order-timeout", "200",
                                    "--write-timeout", "100", image},
                                   {{"MIROLAN_COM1", device.SlavePath()}});
        EXPECT_EQ(1, r.status) << r.err;
        std::string sentence;
        for (const std::string& line : Lines(r.err))
            if (line.compare(0, 2, "  ") == 0)
                sentence += (sentence.empty() ? "" : " ") + line.substr(2);
        return sentence;
    }

    TempDir work;
};

TEST_P(BothFaces, SayTheSameOfAnUploadThatWentWrong)
{
    const std::string image = work.Path() + "/fw.bin";
    std::string bytes(4096, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 + 7);
    WriteFile(image, bytes);

    const std::string window = WindowTip(image).utf8_string();
    EXPECT_NE(std::string::npos, window.find(GetParam().holds)) << window;
    EXPECT_EQ(CliSentence(image), window);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BothFaces,
    ::testing::Values(
        FaultCase{{"--silent-at", "frame:5"},
                  "E2 holds a partial image (1024 of 4096 bytes): run the upload again"},
        FaultCase{{"--silent-at", "wake"}, "E2 was not touched"}));
} // namespace
