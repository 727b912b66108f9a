// Line bootloader upload against a device played from the input: one CR LF line at a time, each
// answered "f1" (next), "f3" (done) or anything else (again, three times at most). Input:
// switches (bit 2: the image as it is, else text lines made of it), time-outs, the image's length
// (2 bytes) and bytes, the script.
#include "fuzz/support/Check.h"
#include "fuzz/support/Input.h"
#include "fuzz/support/ProtocolRun.h"
#include "fuzz/support/Scratch.h"
#include "fuzz/support/Wire.h"

using namespace wire;

namespace
{
// Text lines of at most 256 bytes, each ended by CR LF.
std::string LinesOf(const std::string& bytes)
{
    std::string image;
    std::size_t at = 0;
    while (at < bytes.size())
    {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line;
        for (std::size_t i = at; i < end && line.size() < 256; ++i)
            if (bytes[i] != '\r')
                line += bytes[i];
        image += line + "\r\n";
        at = end + 1;
    }
    return image;
}

bool Accepted(std::string_view reply, bool& last)
{
    last = reply.size() == 4 && reply[0] == 'f' && reply[1] == '3';
    return reply.size() == 4 && reply[0] == 'f' && (reply[1] == '1' || reply[1] == '3');
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const RunSwitches run = TakeSwitches(input);
    const std::string bytes = input.Bytes(input.Word());
    const std::string image = (run.rest & 1) ? bytes : LinesOf(bytes);

    const Scratch& scratch = TheScratch();
    scratch.Clear();
    const std::string path = scratch.At("image.hex");
    WriteFile(path, image);

    const auto lines = ImageLines(image);
    const std::size_t count = lines ? lines->size() : 0;
    ProtocolRun upload(input.Rest(), input.RestSize(), run.repeat, 3 * count + 16);
    if (run.failConnect)
        upload.channel.FailConnect();
    const int result =
        upload.protocol.upload("Bootloader K, M, R series", path, run.orderTimeout, run.otherTimeout);
    ExpectResult(result, {UPLOAD_OK, UPLOAD_SOH_ERROR, UPLOAD_FILE_ERROR, UPLOAD_DATA_ERROR},
                 "line bootloader upload");

    CallWalk walk(upload.channel);
    int expected = UPLOAD_FILE_ERROR;
    std::string why = "an image that cannot go out whole";
    if (!lines)
        // Nothing is woken for an image that cannot go out whole.
        walk.Nothing();
    else
    {
        walk.Connect();
        expected = UPLOAD_SOH_ERROR, why = "the port cannot be opened";
        if (!run.failConnect)
        {
            expected = UPLOAD_OK, why = "every line taken";
            for (std::size_t i = 0; i < lines->size(); ++i)
            {
                bool accepted = false, last = false;
                for (int attempt = 0; attempt < 3 && !accepted; ++attempt)
                    accepted = Accepted(walk.Exchange((*lines)[i], 4, run.otherTimeout,
                                                      "line " + std::to_string(i + 1)),
                                        last);
                if (!accepted)
                {
                    expected = UPLOAD_DATA_ERROR, why = "line " + std::to_string(i + 1) + " refused";
                    break;
                }
                if (last)
                {
                    why = "f3 to line " + std::to_string(i + 1);
                    break;
                }
            }
        }
        walk.Close();
    }
    ExpectSameResult(result, expected, why);
    FUZZ_CHECK(upload.protocol.BytesReceived() == upload.channel.Received().size(),
               "BytesReceived() differs from what was served");

    ExpectFolder({"image.hex"}, "an upload writes no file");
    std::string after;
    FUZZ_CHECK(ReadFile(path, after) && after == image, "the image changed");
    return 0;
}
