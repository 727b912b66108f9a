// Block bootloader upload against a device played from the input: the wait for 'C', the header
// block with the file's name, CRC blocks of 1024 or 128 bytes, EOT and the end block. Input:
// switches (bit 2: the file's name from the input), time-outs, the pace of the device's bytes,
// the name's length and bytes, the image's length (2 bytes) and bytes, the script.
#include "fuzz/support/Check.h"
#include "fuzz/support/Input.h"
#include "fuzz/support/ProtocolRun.h"
#include "fuzz/support/Scratch.h"
#include "fuzz/support/Wire.h"

#include <algorithm>

using namespace wire;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const RunSwitches run = TakeSwitches(input);
    static const long kPaces[] = {1, 5, 50, 200, 1000, 1, 1, 1};
    const long chosenPace = kPaces[input.Byte() & 7];
    const std::string nameBytes = input.Bytes(input.Byte());
    // At most what a file name on Linux may hold.
    const std::string name = (run.rest & 1) ? FileNameFrom(nameBytes).substr(0, 255) : "fw.bin";
    const std::string image = input.Bytes(input.Word());

    const Scratch& scratch = TheScratch();
    scratch.Clear();
    const bool exists = !name.empty() && name != "." && name != "..";
    const std::string path = scratch.At(name);
    if (exists)
        WriteFile(path, image);
    const auto deviceName = Latin1Name(name);

    // The whole wait for 'C' has one deadline: twice the write time-out, at most a day.
    const long writeTimeout = run.otherTimeout;
    constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
    const std::int64_t wait = writeTimeout <= 0 ? 0 : writeTimeout >= kDayMs / 2 ? kDayMs : 2LL * writeTimeout;
    // A device that keeps sending within that wait must not take millions of reads to play.
    const long pace = std::max<long>(chosenPace, static_cast<long>(wait / 50000 + 1));
    const std::vector<std::string> blocks = DataBlocks(image);
    ProtocolRun upload(input.Rest(), input.RestSize(), run.repeat,
                       static_cast<std::size_t>(wait / pace) + 4096 + blocks.size() + 32, pace);
    if (run.failConnect)
        upload.channel.FailConnect();
    const int result =
        upload.protocol.upload("Bootloader QL series", wxString(path.c_str(), wxConvFile),
                               run.orderTimeout, writeTimeout);
    ExpectResult(result,
                 {UPLOAD_OK, UPLOAD_SOH_ERROR, UPLOAD_FILE_ERROR, UPLOAD_DATA_ERROR, UPLOAD_NO_C,
                  UPLOAD_EOT_ERROR, UPLOAD_END_ERROR},
                 "block bootloader upload");

    CallWalk walk(upload.channel);
    int expected = UPLOAD_FILE_ERROR;
    std::string why = "no file, or a name the header cannot carry";
    if (!exists || !deviceName)
        walk.Nothing();
    else
    {
        walk.Connect();
        expected = UPLOAD_SOH_ERROR, why = "the port cannot be opened";
        if (!run.failConnect)
        {
            const std::int64_t deadline = walk.Last().endMs + wait;
            expected = UPLOAD_NO_C, why = "no 'C' in time";
            for (;;)
            {
                const std::string_view got = walk.Read(1, CallWalk::kAnyTimeout, "waiting for 'C'");
                const std::int64_t left = std::max<std::int64_t>(0, deadline - walk.Last().startMs);
                FUZZ_CHECK(walk.Last().timeout == left,
                           "a wait for 'C' of " + std::to_string(walk.Last().timeout) + " ms where " +
                               std::to_string(left) + " ms are left");
                if (got.size() != 1 || got[0] == '\0')
                    break;
                if (got[0] == 'C')
                {
                    expected = 0;
                    break;
                }
                if (walk.Last().endMs >= deadline)
                    break;
            }
        }
        if (expected == 0)
        {
            // Queued 'C's are thrown away, 4096 bytes at most.
            for (std::size_t drained = 0; drained < 4096;)
            {
                const std::string_view got = walk.Read(256, 0, "draining");
                if (got.empty())
                    break;
                drained += got.size();
            }
            const std::string ackReady = Ch(ACK) + "C";
            expected = UPLOAD_DATA_ERROR, why = "the header block not taken";
            if (walk.Exchange(HeaderBlock(*deviceName), 2, writeTimeout, "header block") == ackReady)
            {
                why = "a block not taken";
                std::size_t taken = 0;
                while (taken < blocks.size() &&
                       walk.Exchange(blocks[taken], 1, writeTimeout, "block " + std::to_string(taken + 1)) ==
                           Ch(ACK))
                    ++taken;
                if (taken == blocks.size())
                {
                    expected = UPLOAD_EOT_ERROR, why = "no ACK 'C' to EOT";
                    if (walk.Exchange(Ch(EOT), 2, writeTimeout, "EOT") == ackReady)
                    {
                        expected = UPLOAD_END_ERROR, why = "no ACK to the end block";
                        if (walk.Exchange(EndBlock(), 1, writeTimeout, "end block") == Ch(ACK))
                            expected = UPLOAD_OK, why = "the end block's ACK";
                    }
                }
            }
        }
        walk.Close();
    }
    ExpectSameResult(result, expected, why);
    FUZZ_CHECK(upload.protocol.BytesReceived() == upload.channel.Received().size(),
               "BytesReceived() differs from what was served");

    if (exists)
    {
        ExpectFolder({name}, "an upload writes no file");
        std::string after;
        FUZZ_CHECK(ReadFile(path, after) && after == image, "the image changed");
    }
    else
        ExpectFolder({}, "an upload writes no file");
    return 0;
}
