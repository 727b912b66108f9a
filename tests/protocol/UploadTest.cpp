// Upload frame and the E-memory variant against the scripted fake device.
#include "tests/protocol/UploadFixture.h"

namespace upload_test
{
namespace
{
// Ignores the bytes written and returns the same reply for each of them; the unnamed second
// parameter is there only to fit the responder's signature.
std::string Always(const std::string& reply, const std::string&)
{
    return reply;
}

// The reply is bound to one ACK byte, so a device given this responder accepts wake-up, selection
// and frames alike.
const std::function<std::string(const std::string&)> kAck =
    std::bind(Always, std::string(1, ACK), std::placeholders::_1);

// The connect code has to come back unchanged for each kind of memory, even for "None", which has
// nothing to send.
TEST_F(UploadTest, InterfaceThatCannotOpenGetsNoByteAndItsCodeComesBack)
{
    const std::string image = MakeImage("data\r\n");
    for (const char* memory : {"E1", kLine, kBlock, "None"})
    {
        for (int code : {-1, -9})
        {
            // A new fake for each case, so the calls and bytes counted below belong to one upload
            // only.
            FakeInterface closed;
            closed.FailConnect(code);
            protocol.SetInterface(&closed);
            EXPECT_EQ(code, Upload(memory, image)) << memory;
            EXPECT_EQ("", closed.Written()) << memory;
            // The two calls are the failed connect and the disconnect that follows it: the port is
            // released even when it never opened.
            ASSERT_EQ(2u, closed.Calls().size()) << memory;
            EXPECT_EQ(FakeInterface::Call::Disconnect, closed.Calls().back().kind) << memory;
        }
    }
    // The protocol still points at a fake that went out of scope with the loop, so it gets the
    // fixture's device back.
    protocol.SetInterface(&fake);
}

TEST_F(UploadTest, EMemoryImageGoesOutInFramesOf256BytesThenEtb)
{
    // 300 bytes make one full frame of 256 and a short one of 44, which is sent without filling.
    // After the first, 256 of 300 bytes are acknowledged: 85 percent, rounded down.
    const std::string bytes = Pattern(300);
    Answer(kAck);
    EXPECT_EQ(UPLOAD_OK, Upload("E2", MakeImage(bytes)));

    const std::vector<std::string> expected = {std::string(1, SOH), std::string("E2\r"),
                                               EFrame(bytes.substr(0, 256)),
                                               EFrame(bytes.substr(256)), std::string(1, ETB)};
    EXPECT_EQ(expected, fake.Writes());
    const auto exchanges = CallsOf(FakeInterface::Call::SendAndRead);
    ASSERT_EQ(5u, exchanges.size());
    // Exchanges 0 and 1 are the SOH and the selection, which wait for the order timeout; 2 and 3
    // are the frames, which wait for the write timeout. Each wants a single reply byte.
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(1u, exchanges[i].wanted) << i;
        EXPECT_EQ(i < 2 ? kOrderTimeout : kWriteTimeout, exchanges[i].timeout) << i;
        EXPECT_EQ(0, exchanges[i].noRead) << i;
    }
    EXPECT_NE(0, exchanges[4].noRead) << "no reply is awaited after ETB";
    // The share of the image acknowledged, after each frame.
    EXPECT_EQ((std::vector<int>{85, 100}), Progress());
}

TEST_F(UploadTest, EMemoryProgressIsReportedOncePerNewPercent)
{
    Answer(kAck);
    // Each frame is a third of a percent, so about three frames share a value: frame 1 gives 0,
    // frame 3 gives 1 and frame 300 gives 100.
    EXPECT_EQ(UPLOAD_OK, Upload("E1", MakeImage(Pattern(256 * 300))));
    const std::vector<int> progress = Progress();
    ASSERT_EQ(101u, progress.size()) << "300 frames, 101 different percentages";
    for (size_t i = 0; i < progress.size(); ++i)
        EXPECT_EQ(static_cast<int>(i), progress[i]);
    // A refused frame reports nothing for itself.
    FakeInterface device;
    protocol.SetInterface(&device);
    // Told apart by length: SOH is one byte and "E1" with its carriage return three, so only a
    // frame is longer and draws the NAK.
    device.Respond([](const std::string& out) { return out.size() > 3 ? std::string(1, NAK) : std::string(1, ACK); });
    const size_t before = Progress().size();
    EXPECT_EQ(UPLOAD_DATA_ERROR, Upload("E1", MakeImage(Pattern(600))));
    EXPECT_EQ(before, Progress().size());
    protocol.SetInterface(&fake);
}

TEST_F(UploadTest, SingleLetterEMemoryIsSelectedWithAZeroByteAndKeepsItsName)
{
    Answer(kAck);
    const wxString memory = "E";
    EXPECT_EQ(UPLOAD_OK, protocol.upload(memory, wxString::FromUTF8(MakeImage("")), kOrderTimeout,
                                         kWriteTimeout));
    EXPECT_EQ("E", memory);
    // The selection stays three bytes long: 'E', then zero where "E2" has its digit, then the
    // carriage return.
    const std::vector<std::string> expected = {std::string(1, SOH), Bytes({0x45, 0x00, 0x0D}),
                                               std::string(1, ETB)};
    EXPECT_EQ(expected, fake.Writes()) << "an empty image sends no frame";
}

// Each row changes at most one reply and checks where the upload stops. ETB must be the last write
// whatever failed, and the port must be closed after it.
TEST_F(UploadTest, EMemoryFailureStillEndsWithEtb)
{
    const std::string bytes = Pattern(600); // frames of 256, 256 and 88 bytes
    struct
    {
        const char* label;
        // Replies that differ from ACK, keyed by the index of the write they answer: 0 is the
        // wake-up, 1 the selection, 2 to 4 the frames. An empty string means silence.
        std::map<size_t, std::string> special;
        bool missingImage;
        int result;
        // The failed write counts too: a refusal of write 3 leaves four writes before the ETB,
        // with only the first frame's 256 bytes confirmed.
        size_t writesBeforeEtb;
        bool touched;             // any of the image went out
        std::uint64_t confirmed;  // image bytes acknowledged
    } cases[] = {
        {"wake-up refused", {{0, std::string(1, NAK)}}, false, UPLOAD_SOH_ERROR, 1, false, 0},
        {"wake-up unanswered", {{0, ""}}, false, UPLOAD_SOH_ERROR, 1, false, 0},
        {"selection refused", {{1, std::string(1, NAK)}}, false, UPLOAD_EX_ERROR, 2, false, 0},
        {"selection unanswered", {{1, ""}}, false, UPLOAD_EX_ERROR, 2, false, 0},
        {"first frame unanswered", {{2, ""}}, false, UPLOAD_DATA_ERROR, 3, true, 0},
        {"second frame refused", {{3, std::string(1, NAK)}}, false, UPLOAD_DATA_ERROR, 4, true,
         256},
        {"last frame answered with zero", {{4, std::string(1, '\0')}}, false, UPLOAD_DATA_ERROR,
         5, true, 512},
        {"all acknowledged", {}, false, UPLOAD_OK, 5, true, 600},
    };
    const std::string image = MakeImage(bytes);
    for (const auto& c : cases)
    {
        FakeInterface device;
        protocol.SetInterface(&device);
        device.Respond(Answers(Ch(ACK), c.special));
        EXPECT_EQ(c.result, Upload("E1", c.missingImage ? Missing() : image)) << c.label;
        const auto sent = device.Writes();
        ASSERT_EQ(c.writesBeforeEtb + 1, sent.size()) << c.label;
        EXPECT_EQ(std::string(1, ETB), sent.back()) << c.label;
        // Touched and confirmed differ on purpose: an unanswered first frame may have reached the
        // device, so the image counts as touched with 0 bytes confirmed.
        EXPECT_EQ(c.touched, protocol.ImageTouched()) << c.label;
        EXPECT_EQ(c.confirmed, protocol.ImageBytesConfirmed()) << c.label;
        EXPECT_EQ(FakeInterface::Call::Disconnect, device.Calls().back().kind) << c.label;
        EXPECT_FALSE(device.Connected()) << c.label;
    }
    protocol.SetInterface(&fake);
}

TEST_F(UploadTest, MemoryWithoutUploadOpensTheImageAndSendsNothing)
{
    const std::string image = MakeImage("S00600004844521B\r\n");
    // "e1" differs from "E1" only in case and still sends nothing, so names are matched exactly.
    for (const char* memory : {"Data QL series", "None", "e1", "", "Bootloader ql series"})
    {
        FakeInterface device;
        protocol.SetInterface(&device);
        EXPECT_EQ(UPLOAD_OK, Upload(memory, image)) << memory;
        // The missing image is found before the port is opened, which is why the two uploads
        // together leave just one connect and one disconnect.
        EXPECT_EQ(UPLOAD_FILE_ERROR, Upload(memory, Missing())) << memory;
        EXPECT_EQ("", device.Written()) << memory;
        EXPECT_EQ(2u, device.Calls().size())
            << memory << ": only connect and disconnect, and not even those without an image";
    }
    protocol.SetInterface(&fake);
}

TEST_F(UploadTest, FolderOrEmptyPathIsNoImage)
{
    Answer(kAck);
    // A chunk left waiting in the input: an upload that began reading before it checked the image
    // would consume it, and the pending count below would drop.
    fake.Feed("C");
    for (const char* memory : {kBlock, kLine, "None"})
    {
        EXPECT_EQ(UPLOAD_FILE_ERROR, Upload(memory, dir.Path())) << memory;
        EXPECT_EQ(UPLOAD_FILE_ERROR, Upload(memory, "")) << memory;
    }
    EXPECT_EQ("", fake.Written());
    EXPECT_EQ(1u, fake.PendingChunks()) << "nothing was read either";
    EXPECT_TRUE(fake.Calls().empty()) << "the port was not even opened";
}
} // namespace
} // namespace upload_test
