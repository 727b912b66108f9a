// A data file of the data memory against a device played from the input: "OKO" and the name,
// then 25-byte header records (the count title "Liczno...", the count, "Pomiary...", the column
// titles) and 12-byte measurement records. Input: switches (bit 2: the target exists already;
// bit 3: the file's name from the input), time-outs, the name's length and bytes, the script.
#include "fuzz/support/Check.h"
#include "fuzz/support/Input.h"
#include "fuzz/support/ProtocolRun.h"
#include "fuzz/support/Scratch.h"
#include "fuzz/support/Wire.h"

#include <climits>

using namespace wire;

namespace
{
// Put in the target before the run when the input asks for it; a download that fails must leave
// exactly this text behind.
const std::string kOld = "the data file as it was saved before";

// The count as strtol reads it in base 10, up to a zero byte, held to 32 bits.
std::int64_t CountIn(std::string_view record)
{
    // Without a zero byte find() gives npos, and the whole record is taken.
    const std::string_view text = record.substr(0, record.find('\0'));
    std::size_t at = 0;
    while (at < text.size() && IsCSpace(text[at]))
        ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    std::int64_t value = 0;
    // Capping at 2^32 in each round keeps any number of digits from overflowing, yet stays beyond
    // the 32-bit range, so the clamp below still sees an excess: "-9999999999" becomes -2^32 and
    // then INT32_MIN. Reading stops at the first other character, so "12a3" is 12, and text
    // without digits is 0.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min<std::int64_t>(value * 10 + (text[at] - '0'), 1LL << 32);
    value = negative ? -value : value;
    return std::max<std::int64_t>(INT32_MIN, std::min<std::int64_t>(INT32_MAX, value));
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
    // TakeSwitches has used the two lowest switches: bit 2 of the input's first byte is bit 0 of
    // run.rest.
    const bool existed = run.rest & 1;
    // Taken from the input even when the fixed name is used, so the script begins after these
    // bytes either way.
    const std::string nameBytes = input.Bytes(input.Byte());
    const std::string name = (run.rest & 2) ? FileNameFrom(nameBytes).substr(0, 255) : "LOG1.txt";

    const Scratch& scratch = TheScratch();
    scratch.Clear();
    // An empty name, "." and ".." lead to a folder, so no old file can be written there and none
    // is read back later.
    const bool fileName = !name.empty() && name != "." && name != "..";
    const std::string path = scratch.At(name);
    if (existed && fileName)
        WriteFile(path, kOld);
    const auto deviceName = Latin1Name(name);

    // Two pauses at most before each record of 16 MiB, and the silence that ends them.
    const std::size_t bound = 3 * (CLongProtocol::kMaxDownloadBytes / 12 + 8) + 64;
    // 12 bytes is the smallest record, so 16 MiB holds at most 1,398,101 of them; with the margins
    // the bound comes to 4,194,391 calls.
    ProtocolRun download(input.Rest(), input.RestSize(), run.repeat, bound);
    if (run.failConnect)
        download.channel.FailConnect();
    bool placedBeforeClose = false;
    std::string atClose;
    // Reads the target at the moment of the disconnect, which lets the check below tell a file
    // placed before the port closed from one placed after.
    download.channel.OnDisconnect([&] { placedBeforeClose = ReadFile(path, atClose); });
    const int result = download.protocol.download("Data QL series", wxString(path.c_str(), wxConvFile),
                                                  run.orderTimeout, run.otherTimeout);
    // DOWNLOAD_EX_ERROR is not among the results, since a data file is requested by name and no
    // memory is selected.
    ExpectResult(result, {DOWNLOAD_OK, DOWNLOAD_ENQ_ERROR, DOWNLOAD_FILE_ERROR, DOWNLOAD_DATA_ERROR},
                 "data file download");

    // From here the recorded calls are gone through by a second, independent reading of the
    // protocol, which works out the expected result and the records the file should hold.
    CallWalk walk(download.channel);
    int expected = DOWNLOAD_FILE_ERROR;
    std::string why = "a name the request cannot carry, or no file name";
    std::string records;
    // With "OKO" and the line end, a name of 251 bytes makes a request of 256. A longer one must
    // fail before the port is touched.
    if (!fileName || !deviceName || deviceName->size() > 251)
        walk.Nothing();
    else
    {
        walk.Connect();
        expected = DOWNLOAD_ENQ_ERROR, why = "the port cannot be opened";
        if (!run.failConnect)
        {
            walk.Send("OKO" + *deviceName + "\r\n", "file request");
            enum { CountTitle, Count, MeasurementTitle, ColumnTitles, Measurements } state = CountTitle;
            std::size_t recordSize = 25;
            bool counted = false, finished = false, failed = false;
            std::int64_t count = 0, measurements = 0;
            // Three empty reads in a row end the transfer; any whole record starts the count of
            // silences anew.
            for (int silent = 0; silent < 3 && !finished && !failed;)
            {
                const std::string_view record = walk.Read(static_cast<unsigned>(recordSize), run.orderTimeout, "record");
                if (record.size() != recordSize)
                {
                    // A record cut by a pause, or a hang-up, ends it all.
                    failed = walk.Lost() || !record.empty();
                    ++silent;
                    continue;
                }
                silent = 0;
                // Tested before the record is added, so a file of exactly the limit is still
                // accepted.
                if (records.size() + recordSize > CLongProtocol::kMaxDownloadBytes)
                {
                    failed = true;
                    break;
                }
                records += record;
                switch (state)
                {
                case CountTitle:
                    // A record that is not the awaited title leaves the state alone, but it has
                    // already been added to the records and belongs in the file.
                    if (record.compare(0, 6, "Liczno") == 0)
                        state = Count;
                    break;
                case Count:
                    count = CountIn(record);
                    counted = true;
                    state = MeasurementTitle;
                    break;
                case MeasurementTitle:
                    if (record.compare(0, 7, "Pomiary") == 0)
                        state = ColumnTitles;
                    break;
                // The content of this record is not examined; its arrival alone switches the
                // reading to 12-byte records.
                case ColumnTitles:
                    state = Measurements;
                    recordSize = 12;
                    break;
                case Measurements:
                    // The first measurement is already number 1, so a count of 0 or less is never
                    // reached here and such a file can end only by silence.
                    finished = ++measurements == count;
                    break;
                }
            }
            // With a count of 0 or less, silence is a proper end at any point after the count
            // record, even before "Pomiary" has come.
            if (finished)
                expected = DOWNLOAD_OK, why = "the count title, the count and as many records";
            else if (!failed && counted && count <= 0)
                expected = DOWNLOAD_OK, why = "a count of 0 and then silence";
            else
                expected = DOWNLOAD_DATA_ERROR,
                why = failed ? "a hang-up, a cut record or more than 16 MiB" : "silence before the end";
        }
        // The close is expected after a failed opening too.
        walk.Close();
    }
    ExpectSameResult(result, expected, why);
    FUZZ_CHECK(download.protocol.BytesReceived() == download.channel.Received().size(),
               "BytesReceived() differs from what was served");

    std::string content;
    const bool present = fileName && ReadFile(path, content);
    FUZZ_CHECK(content.size() <= CLongProtocol::kMaxDownloadBytes || content == kOld,
               "a file of " + std::to_string(content.size()) + " bytes");
    if (result == DOWNLOAD_OK)
    {
        // Compared twice, at the disconnect and now, so a file altered after the port closed is
        // noticed as well.
        FUZZ_CHECK(placedBeforeClose && atClose == records, "the file was not in place when the port closed");
        FUZZ_CHECK(present && content == records, "the file holds " + std::to_string(content.size()) +
                                                      " bytes, the records were " +
                                                      std::to_string(records.size()));
        ExpectFolder({name}, "a download that succeeded");
    }
    else if (existed && fileName)
    {
        FUZZ_CHECK(present && content == kOld, "a failed download changed the old file");
        ExpectFolder({name}, "a failed download");
    }
    else
        ExpectFolder({}, "a failed download");
    return 0;
}
