// E-memory download against a device played from the input: wake-up (ENQ), selection, then one
// reply per ACK until the device's lone ETB. Input: switches (bit 2: the target exists already;
// bits 3-5: the memory), time-outs, the script.
#include "fuzz/support/Check.h"
#include "fuzz/support/Input.h"
#include "fuzz/support/ProtocolRun.h"
#include "fuzz/support/Scratch.h"
#include "fuzz/support/Wire.h"

using namespace wire;

namespace
{
const std::string kOld = "the memory as it was saved before";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const RunSwitches run = TakeSwitches(input);
    const bool existed = run.rest & 1;
    static const char* const kMemories[] = {"E1", "E2", "E3", "E4", "E", "Exyz", "E1", "E2"};
    const std::string memory = kMemories[(run.rest >> 1) & 7];

    const Scratch& scratch = TheScratch();
    scratch.Clear();
    const std::string path = scratch.At("E.bin");
    if (existed)
        WriteFile(path, kOld);

    // The protocol takes at most 65,536 frames: past a generous margin the download does not end.
    ProtocolRun download(input.Rest(), input.RestSize(), run.repeat, 70000);
    if (run.failConnect)
        download.channel.FailConnect();
    // The file is in place before the port closes.
    bool placedBeforeClose = false;
    std::string atClose;
    download.channel.OnDisconnect([&] { placedBeforeClose = ReadFile(path, atClose); });
    const int result = download.protocol.download(memory, path, run.orderTimeout, run.otherTimeout);
    ExpectResult(result,
                 {DOWNLOAD_OK, DOWNLOAD_ENQ_ERROR, DOWNLOAD_EX_ERROR, DOWNLOAD_FILE_ERROR,
                  DOWNLOAD_DATA_ERROR},
                 "E-memory download");

    // Success only with the lone ETB, every reply before it a whole STX ... ETX frame; the file
    // is their payloads.
    CallWalk walk(download.channel);
    walk.Connect();
    int expected = DOWNLOAD_ENQ_ERROR;
    std::string why = "the port cannot be opened";
    std::string payloads;
    if (!run.failConnect)
    {
        const std::string select = {memory[0], memory.size() > 1 ? memory[1] : '\0', CR};
        if (walk.Exchange(Ch(ENQ), 1, run.orderTimeout, "wake-up") != Ch(ACK))
            why = "no ACK to the wake-up";
        else if (walk.Exchange(select, 1, run.orderTimeout, "memory selection") != Ch(ACK))
            expected = DOWNLOAD_EX_ERROR, why = "no ACK to the selection";
        else
            for (std::size_t frames = 0;; ++frames)
            {
                const std::string_view reply = walk.Exchange(Ch(ACK), 258, run.otherTimeout, "frame request");
                if (reply == Ch(ETB))
                {
                    expected = DOWNLOAD_OK, why = "whole frames, then the lone ETB";
                    break;
                }
                if (reply.size() < 2 || reply.front() != STX || reply.back() != ETX)
                {
                    expected = DOWNLOAD_DATA_ERROR, why = "a reply that is neither a frame nor the ETB";
                    break;
                }
                if (frames == 65536)
                {
                    expected = DOWNLOAD_DATA_ERROR, why = "more than 16 MiB";
                    break;
                }
                payloads += reply.substr(1, reply.size() - 2);
            }
    }
    walk.Close();
    ExpectSameResult(result, expected, why);
    FUZZ_CHECK(download.protocol.BytesReceived() == download.channel.Received().size(),
               "BytesReceived() differs from what was served");

    // Only the target, and it changed only on success; no temporary left.
    std::string content;
    const bool present = ReadFile(path, content);
    FUZZ_CHECK(content.size() <= CLongProtocol::kMaxDownloadBytes, "a file of " + std::to_string(content.size()) + " bytes");
    if (result == DOWNLOAD_OK)
    {
        FUZZ_CHECK(placedBeforeClose && atClose == payloads, "the file was not in place when the port closed");
        FUZZ_CHECK(present && content == payloads, "the file holds " + std::to_string(content.size()) +
                                                       " bytes, the frames carried " +
                                                       std::to_string(payloads.size()));
        ExpectFolder({"E.bin"}, "a download that succeeded");
    }
    else if (existed)
    {
        FUZZ_CHECK(present && content == kOld, "a failed download changed the old file");
        ExpectFolder({"E.bin"}, "a failed download");
    }
    else
        ExpectFolder({}, "a failed download");
    return 0;
}
