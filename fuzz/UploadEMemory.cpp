// E-memory upload against a device played from the input: wake-up, selection, 256-byte frames,
// the closing ETB. Input: switches, time-outs, the image's length (2 bytes) and bytes, the script.
#include "fuzz/support/Check.h"
#include "fuzz/support/Input.h"
#include "fuzz/support/ProtocolRun.h"
#include "fuzz/support/Scratch.h"
#include "fuzz/support/Wire.h"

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
    // Every memory whose name begins with 'E' is one; the selection carries its first two bytes.
    static const char* const kMemories[] = {"E1", "E2", "E3", "E4", "E", "Exyz", "E1", "E2"};
    const std::string memory = kMemories[run.rest & 7];
    const std::string image = input.Bytes(input.Word());

    const Scratch& scratch = TheScratch();
    scratch.Clear();
    const std::string path = scratch.At("image.bin");
    WriteFile(path, image);

    const std::vector<std::string> frames = EFrames(image);
    ProtocolRun upload(input.Rest(), input.RestSize(), run.repeat, frames.size() + 16);
    if (run.failConnect)
        upload.channel.FailConnect();
    const int result = upload.protocol.upload(memory, path, run.orderTimeout, run.otherTimeout);
    ExpectResult(result, {UPLOAD_OK, UPLOAD_SOH_ERROR, UPLOAD_EX_ERROR, UPLOAD_DATA_ERROR},
                 "E-memory upload");

    // Success only when every frame got its ACK; the ETB goes out whatever happened once the
    // port was open.
    CallWalk walk(upload.channel);
    walk.Connect();
    int expected = UPLOAD_SOH_ERROR;
    const char* why = "the port cannot be opened";
    if (!run.failConnect)
    {
        const std::string select = {memory[0], memory.size() > 1 ? memory[1] : '\0', CR};
        if (walk.Exchange(Ch(SOH), 1, run.orderTimeout, "wake-up") != Ch(ACK))
            why = "no ACK to the wake-up";
        else if (walk.Exchange(select, 1, run.orderTimeout, "memory selection") != Ch(ACK))
            expected = UPLOAD_EX_ERROR, why = "no ACK to the selection";
        else
        {
            expected = UPLOAD_OK, why = "an ACK to every frame";
            for (std::size_t i = 0; i < frames.size(); ++i)
                if (walk.Exchange(frames[i], 1, run.otherTimeout, "frame " + std::to_string(i + 1)) !=
                    Ch(ACK))
                {
                    expected = UPLOAD_DATA_ERROR, why = "a frame without its ACK";
                    break;
                }
        }
        walk.Send(Ch(ETB), "closing ETB");
    }
    walk.Close();
    ExpectSameResult(result, expected, why);
    FUZZ_CHECK(upload.protocol.BytesReceived() == upload.channel.Received().size(),
               "BytesReceived() " + std::to_string(upload.protocol.BytesReceived()) + ", served " +
                   std::to_string(upload.channel.Received().size()));

    ExpectFolder({"image.bin"}, "an upload writes no file");
    std::string after;
    FUZZ_CHECK(ReadFile(path, after) && after == image, "the image changed");
    return 0;
}
