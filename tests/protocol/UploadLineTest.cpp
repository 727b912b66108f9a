// Line bootloader variant against the scripted fake device.
#include "tests/protocol/UploadFixture.h"

#include <numeric>

namespace upload_test
{
namespace
{
// Sends text images line by line to a fake device and checks which lines went out, how often, and
// what was reported. The replies decide the course: "f1" moves on to the next line, "f3" ends the
// upload as a success, and other replies or silence repeat the line, up to three attempts. Special
// replies are keyed by the index of the write, not of the line, so repeated lines shift the
// indices of those after them. Tests with a device for each case set the fixture's protocol back
// to its own fake at the end.
const std::string kAccept = "f1\r\n";

std::string Accept(const std::string&)
{
    return kAccept;
}

// Text lines of differing lengths, each with its CR LF.
std::vector<std::string> Lines(size_t count)
{
    std::vector<std::string> lines;
    // Lengths run from 11 to 46 bytes and start over after 8 lines, the letter after 26.
    // Neighbouring lines thus differ in both, and a lost, repeated or swapped line shows in the
    // comparison.
    for (size_t i = 0; i < count; ++i)
        lines.push_back(":" + std::string(8 + (i * 5) % 40, static_cast<char>('A' + i % 26)) +
                        "\r\n");
    return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
    return std::accumulate(lines.begin(), lines.end(), std::string());
}

std::vector<std::string> Repeat(const std::vector<std::pair<std::string, int>>& parts)
{
    std::vector<std::string> all;
    for (const auto& [line, times] : parts)
        all.insert(all.end(), times, line);
    return all;
}

TEST_F(UploadTest, LinesGoOutOneByOneWithProgressEvery16Lines)
{
    const std::vector<std::string> lines = Lines(20);
    const std::string image = Joined(lines);
    Answer(Accept);
    EXPECT_EQ(UPLOAD_OK, Upload(kLine, MakeImage(image, "image.hex")));

    EXPECT_EQ(lines, fake.Writes());
    for (const auto& call : CallsOf(FakeInterface::Call::SendAndRead))
    {
        // The whole reply is asked for at once, CR LF included: "f1\r\n" is four bytes.
        EXPECT_EQ(4u, call.wanted);
        EXPECT_EQ(kWriteTimeout, call.timeout);
        EXPECT_EQ(0, call.noRead);
    }
    const size_t first = lines[0].size();
    const size_t through17 = Joined({lines.begin(), lines.begin() + 17}).size();
    const std::vector<int> progress = {static_cast<int>(first * 100 / image.size()),
                                       static_cast<int>(through17 * 100 / image.size())};
    EXPECT_EQ(progress, Progress());
}

TEST_F(UploadTest, RejectedLineIsSentAgainUnchanged)
{
    const std::vector<std::string> lines = Lines(2);
    const std::string image = MakeImage(Joined(lines));
    // Each differs from the accepted reply in one way: cut short, another digit, nothing at all,
    // upper case, another letter, swapped characters. "f1\r" shows that the first two characters
    // alone are not enough.
    for (const std::string& rejection :
         {std::string("f1\r"), std::string("f2\r\n"), std::string(), std::string("F1\r\n"),
          std::string("x1\r\n"), std::string("1f\r\n")})
    {
        FakeInterface device;
        protocol.SetInterface(&device);
        size_t index = 0;
        // Just the first write is rejected, so the line must go through on its second attempt.
        device.Respond([&](const std::string&) { return index++ == 0 ? rejection : kAccept; });
        EXPECT_EQ(UPLOAD_OK, Upload(kLine, image)) << rejection;
        const std::vector<std::string> expected = {lines[0], lines[0], lines[1]};
        EXPECT_EQ(expected, device.Writes()) << rejection;
    }
    protocol.SetInterface(&fake);
}

TEST_F(UploadTest, LineRejectedThreeTimesEndsTheUpload)
{
    const std::vector<std::string> lines = Lines(3);
    const std::string image = Joined(lines);
    // The second line fails; the first is reported as line 1 of 16.
    Answer(Accept, {{1, "f2\r\n"}, {2, "f0\r\n"}, {3, ""}});
    // Writes 1 to 3 are the three attempts at the second line. Wrong replies and silence count
    // alike towards the limit, and the third line does not go out.
    EXPECT_EQ(UPLOAD_DATA_ERROR, Upload(kLine, MakeImage(image)));
    const std::vector<std::string> expected = {lines[0], lines[1], lines[1], lines[1]};
    EXPECT_EQ(expected, fake.Writes());
    EXPECT_EQ(std::vector<int>{static_cast<int>(lines[0].size() * 100 / image.size())}, Progress());
    // The device holds the first line only.
    EXPECT_TRUE(protocol.ImageTouched());
    // 11 bytes: the second line was sent three times but not accepted, so it does not count.
    EXPECT_EQ(lines[0].size(), protocol.ImageBytesConfirmed());
}

TEST_F(UploadTest, FirstLineRejectedThreeTimesIsStillCountedForProgress)
{
    const std::vector<std::string> lines = Lines(2);
    const std::string image = Joined(lines);
    Answer([](const std::string&) { return std::string("f9\r\n"); });
    EXPECT_EQ(UPLOAD_DATA_ERROR, Upload(kLine, MakeImage(image)));
    EXPECT_EQ(std::vector<std::string>(3, lines[0]), fake.Writes());
    // The report follows the attempts, not the acceptance: 11 of 27 bytes give 40 though the
    // device took nothing.
    EXPECT_EQ(std::vector<int>{static_cast<int>(lines[0].size() * 100 / image.size())}, Progress());
    // Bytes have gone out, so the device's memory may have changed even though none of them is
    // confirmed.
    EXPECT_TRUE(protocol.ImageTouched());
    EXPECT_EQ(0u, protocol.ImageBytesConfirmed());
}

TEST_F(UploadTest, LineAcceptedOnTheThirdAttemptGoesOn)
{
    const std::vector<std::string> lines = Lines(2);
    // The third attempt has no special reply and gets the normal one. A reply without its digit
    // counts as a rejection, as silence does.
    Answer(Accept, {{0, ""}, {1, "f\r\n"}});
    EXPECT_EQ(UPLOAD_OK, Upload(kLine, MakeImage(Joined(lines))));
    const std::vector<std::string> expected = {lines[0], lines[0], lines[0], lines[1]};
    EXPECT_EQ(expected, fake.Writes());
}

TEST_F(UploadTest, F3EndsTheUploadAfterThatLine)
{
    const std::vector<std::string> lines = Lines(4);
    struct
    {
        std::map<size_t, std::string> special;
        std::vector<std::string> sent;
    } cases[] = {
        {{{1, "f3\r\n"}}, {lines[0], lines[1]}},
        {{{1, "f2\r\n"}, {2, "f3\r\n"}}, {lines[0], lines[1], lines[1]}},
        {{{0, "f3\r\n"}}, {lines[0]}},
    };
    const std::string image = MakeImage(Joined(lines));
    for (const auto& c : cases)
    {
        FakeInterface device;
        protocol.SetInterface(&device);
        device.Respond(Answers(kAccept, c.special));
        EXPECT_EQ(UPLOAD_OK, Upload(kLine, image));
        EXPECT_EQ(c.sent, device.Writes());
    }
    protocol.SetInterface(&fake);
}

// What the file holds after its last CR LF, and whether the image can go out whole.
TEST_F(UploadTest, ImageThatCannotGoOutWholeSendsNothing)
{
    const std::string two = "L1\r\nL2\r\n";
    // 256 characters and CR LF: 258 bytes, the longest line that is still sent.
    const std::string longest = std::string(256, 'x') + "\r\n";
    struct
    {
        const char* label;
        std::string image;
        int result;
        std::vector<std::string> sent;
    } cases[] = {
        {"blanks and end-of-file marks", two + " \t\x1A\x1A", UPLOAD_OK, {"L1\r\n", "L2\r\n"}},
        {"bare line ends", two + "\n\n\r", UPLOAD_OK, {"L1\r\n", "L2\r\n"}},
        {"long run of blanks", two + std::string(300, ' '), UPLOAD_OK, {"L1\r\n", "L2\r\n"}},
        {"empty file", "", UPLOAD_OK, {}},
        {"blank line", "\r\n", UPLOAD_OK, {"\r\n"}},
        {"last line without CR LF", two + ":00000001FF", UPLOAD_FILE_ERROR, {}},
        {"line ends with LF alone", "L1\nL2\n", UPLOAD_FILE_ERROR, {}},
        {"text after trailing blanks", two + "   x", UPLOAD_FILE_ERROR, {}},
        {"line of 258 bytes", longest + two, UPLOAD_OK, {longest, "L1\r\n", "L2\r\n"}},
        {"line of 259 bytes", two + "y" + longest, UPLOAD_FILE_ERROR, {}},
        {"blank line of 259 bytes", two + std::string(257, ' ') + "\r\n", UPLOAD_FILE_ERROR, {}},
        {"no line end at all", std::string(5000, 'z'), UPLOAD_FILE_ERROR, {}},
    };
    // The refused images include some with two good lines in front, and even those are not sent:
    // the whole file is checked before the port is opened. The length limit holds for a blank line
    // that has its CR LF, but not for blanks after the last one, so 257 blanks with a line end are
    // refused while 300 at the end pass.
    for (const auto& c : cases)
    {
        FakeInterface device;
        protocol.SetInterface(&device);
        device.Respond(Accept);
        EXPECT_EQ(c.result, Upload(kLine, MakeImage(c.image))) << c.label;
        EXPECT_EQ(c.sent, device.Writes()) << c.label;
        if (c.result == UPLOAD_FILE_ERROR)
        {
            EXPECT_TRUE(device.Calls().empty()) << c.label << ": the port was not even opened";
        }
    }
    protocol.SetInterface(&fake);
}

TEST_F(UploadTest, ProgressCountsLinesFrom1Every16)
{
    // 33 lines: reports after lines 1, 17 and 33.
    const std::vector<std::string> lines = Repeat({{"0123456789\r\n", 33}});
    const std::string image = Joined(lines);
    Answer(Accept);
    EXPECT_EQ(UPLOAD_OK, Upload(kLine, MakeImage(image)));
    const std::vector<int> expected = {12 * 100 / 396, 17 * 12 * 100 / 396, 100};
    EXPECT_EQ(expected, Progress());
}
} // namespace
} // namespace upload_test
