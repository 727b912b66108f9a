/*
 * Runs Transfer over a scripted protocol and checks the outcome together with the two texts made
 * from it, the short status and the longer sentence. The protocol returns a chosen code and leaves
 * chosen byte counts behind, while the interface bound to it with SetInterface says whether the
 * port is lost. The first tests use a fake interface; the later ones use a CSerialPort that cannot
 * be opened or whose TCP server hangs up. There the protocol returns an ordinary transfer error,
 * so the outcome has to come from the state of the port.
 */
#include "link/SerialPort.h"
#include "protocol/ResultCodes.h"
#include "transfer/Transfer.h"
#include "transfer/Words.h"
#include "tests/support/FakePort.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SilentInterface.h"
#include "tests/support/TcpListener.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace
{
// A protocol whose every operation ends as the test says, having received what it says.
class ScriptedProtocol : public CProtocol
{
public:
    // Returned by upload, download and the file list alike, so a test that runs several operations
    // must change it between them.
    int result = 0;
    // With a result of success, 0 here stands for a device that sent nothing, which Transfer tells
    // apart from a short but complete answer.
    std::uint64_t received = 0;
    // Bytes of the image that the device has confirmed. The sentence quotes them against the size
    // given to Upload: 1280 here and 4096 there give "1280 of 4096 bytes".
    std::uint64_t confirmed = 0;
    bool touched = false;
    wxArrayString listed;
    std::function<void()> during; // what the upload does on the line

    wxString read() override { return wxString(); }
    int upload(wxString, wxString, long, long) override
    {
        // Runs before the counters are set, so that a port lost while it talks on the line is
        // already lost when Transfer looks at the result. An empty function is skipped, since
        // calling it would throw.
        if (during)
            during();
        m_bytesReceived = received;
        m_imageConfirmed = confirmed;
        m_imageTouched = touched;
        return result;
    }
    int download(wxString, wxString, long, long) override
    {
        m_bytesReceived = received;
        return result;
    }
    int PobierzListePlikow(wxArrayString& list, long, long) override
    {
        m_bytesReceived = received;
        // The list is filled even when the result is an error, as a device that breaks off
        // half-way would leave it. Dropping such names is thus left to Transfer.
        list = listed;
        return result;
    }
    void enddownload() override {}
};

// Adds to the silent interface a port whose loss the test switches on by hand, so that the same
// protocol result can be tried with and without the port.
class Line : public SilentInterface
{
public:
    bool lost = false;
    wxString GetInterfaceName() override { return "com2"; }
    bool PortLost() override { return lost; }
};

// One upload: what the protocol and the port say, then the end and both texts expected from them.
// An empty sentence means that there is nothing to explain, as after a success.
struct Case
{
    const char* what;
    int result;
    std::uint64_t received;
    bool lost;
    TransferEnd end;
    const char* status;
    const char* sentence;
};

TEST(TransferCore, AnUploadEndsAsItsResultAndThePortSay)
{
    const Case cases[] = {
        {"success", UPLOAD_OK, 4, false, TransferEnd::Ok, "Success", ""},
        // A port gone after a success does not undo it.
        {"success, then gone", UPLOAD_OK, 4, true, TransferEnd::Ok, "Success", ""},
        {"silent half-way", UPLOAD_DATA_ERROR, 9, false, TransferEnd::Failed, "Data error",
         "The device did not accept a line, frame or block of the image. E3 holds a partial "
         "image (1280 of 4096 bytes): run the upload again"},
        {"gone half-way", UPLOAD_DATA_ERROR, 9, true, TransferEnd::PortLost,
         "Port lost: the serial port went away (adapter unplugged?)",
         "The device or its adapter disappeared during the transfer; plug it in and try again. "
         "E3 holds a partial image (1280 of 4096 bytes): run the upload again"},
        {"unknown code", -9, 0, false, TransferEnd::Failed, "",
         "The upload failed with code -9. E3 holds a partial image (1280 of 4096 bytes): run the "
         "upload again"},
    };
    // Protocol and line are made anew for each case, so no lost port or count carries over to the
    // next one.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptedProtocol protocol;
        Line line;
        protocol.SetInterface(&line);
        protocol.result = c.result;
        protocol.received = c.received;
        protocol.confirmed = 1280;
        // Set together with 1280 confirmed bytes, this makes a failed upload speak of a partial
        // image. The two successful cases have the same values and still expect no sentence: the
        // warning depends on the end as well.
        protocol.touched = true;
        line.lost = c.lost;
        const TransferOutcome outcome = Transfer(protocol).Upload("E3", "/img", 1, 1, 4096);
        EXPECT_EQ(c.end, outcome.end);
        EXPECT_EQ(c.result, outcome.result);
        EXPECT_EQ(c.status, StatusText(outcome));
        EXPECT_EQ(c.sentence, Sentence(outcome));
    }
}

TEST(TransferCore, SilenceIsNoEmptyListAndNoFile)
{
    ScriptedProtocol protocol;
    Line line;
    protocol.SetInterface(&line);
    wxArrayString names;
    // The scripted result is still 0 here, a success. It is the received count of 0 that turns the
    // answer into NothingSent instead of an empty list.
    const TransferOutcome silent = Transfer(protocol).ListFiles(names, 1, 1);
    EXPECT_EQ(TransferEnd::NothingSent, silent.end);
    EXPECT_EQ("No files listed: the device sent nothing", StatusText(silent));

    protocol.received = 3; // the list's end sign alone: a device without files
    EXPECT_EQ(TransferEnd::Ok, Transfer(protocol).ListFiles(names, 1, 1).end);

    // Names before a fault are no list.
    protocol.listed.Add("A.TXT");
    protocol.result = DOWNLOAD_DATA_ERROR;
    const TransferOutcome broken = Transfer(protocol).ListFiles(names, 1, 1);
    EXPECT_EQ(TransferEnd::Failed, broken.end);
    // The protocol did put A.TXT into the list before it returned its error, so this fails if
    // Transfer passes the names on without looking at the result.
    EXPECT_TRUE(names.empty());
    EXPECT_EQ("Data error", StatusText(broken));

    // A data file begins with its records: nothing at all is no such file. An E-memory that is
    // silent has simply failed.
    protocol.received = 0;
    EXPECT_EQ(TransferEnd::NothingSent,
              Transfer(protocol).Download("Data QL series", "/d/A.TXT", 1, 1).end);
    EXPECT_EQ(TransferEnd::Failed, Transfer(protocol).Download("E1", "/d/e1.bin", 1, 1).end);
}

TEST(TransferCore, APortThatCannotBeOpenedIsUnavailableWithItsReason)
{
    // A local port on which nothing listens: a real attempt to connect is refused at once, without
    // a network or a server of its own.
    const std::string refusing = "socket://127.0.0.1:" + std::to_string(ClosedTcpPort());
    // The start of the sentences below: the port's name, the device that it stands for and the
    // variable that says so. A user who sees a socket URL for COM8 can then tell where it was set.
    const std::string where = "COM8 (" + refusing + ", from MIROLAN_COM8): ";
    const struct
    {
        std::string device;  // MIROLAN_COM8
        ctb::OpenError fake; // None: the real port; else a port that fails so
        std::string detail;
        ctb::OpenError error;
        std::string status;
        std::string sentence;
    } cases[] = {
        // A serial port's reason is said apart, with the port's device: nothing to add about the
        // memory.
        {"/nonexistent/mirolan-test-port", ctb::OpenError::None, "", ctb::OpenError::Absent,
         "COM8 absent", ""},
        {refusing, ctb::OpenError::None, "", ctb::OpenError::Refused, "COM8 connection refused",
         where + "the server refused the connection: is the serial device server running, and "
                 "is that its port?"},
        {refusing, ctb::OpenError::UnknownHost, "", ctb::OpenError::UnknownHost,
         "COM8 unknown host",
         where + "the host name does not resolve; check the name in the port's URL"},
        {refusing, ctb::OpenError::NoAnswer, "", ctb::OpenError::NoAnswer, "COM8 no answer",
         where + "the server did not answer within the order time-out"},
        {refusing, ctb::OpenError::Unreachable, "", ctb::OpenError::Unreachable,
         "COM8 host unreachable",
         where + "the host cannot be reached from here: check the network and the address in "
                 "the port's URL"},
        {refusing, ctb::OpenError::Lost, "the server closed the connection: \"Port's device "
         "already in use\"", ctb::OpenError::Lost, ctb::kPortLostText,
         where + "the server closed the connection: \"Port's device already in use\""},
        // Another program's lock file named who holds the port.
        {refusing, ctb::OpenError::Busy, "in use by process 1234 (minicom)", ctb::OpenError::Busy,
         "COM8 busy", where + "in use by process 1234 (minicom); close it and try again"},
        {refusing, ctb::OpenError::BadSettings, "the server set 9600 baud, not 115200",
         ctb::OpenError::BadSettings, "COM8 refused",
         where + "line settings refused (the server set 9600 baud, not 115200)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        // Maps com8 to the device of this case and lasts for one round of the loop. It has to be
        // set before the port is made and connected.
        const ScopedEnv env("MIROLAN_COM8", c.device.c_str());
        // Left empty, it lets CSerialPort make its own port, which the first two cases need
        // because they fail for real. The others get a FakePort that gives the chosen error and
        // detail.
        CSerialPort::PortMaker fake;
        if (c.fake != ctb::OpenError::None)
            fake = [&c](const std::string&) {
                auto port = std::make_unique<FakePort>();
                port->openError = c.fake;
                port->openDetail = c.detail;
                return port;
            };
        CSerialPort port("com8", new ctb::SerialPort_DCS(), fake);
        ScriptedProtocol protocol;
        protocol.SetInterface(&port);
        // The upload is started although the connection failed. The port still knows why, and that
        // reason must win over the UPLOAD_SOH_ERROR of the protocol, which would otherwise read
        // like a fault of the device.
        ASSERT_NE(0, port.Connect());
        protocol.result = UPLOAD_SOH_ERROR;
        const TransferOutcome outcome = Transfer(protocol).Upload("E2", "/img", 1, 1, 10);
        EXPECT_EQ(TransferEnd::Unavailable, outcome.end);
        EXPECT_EQ(c.error, outcome.openError);
        EXPECT_EQ(c.detail, outcome.openDetail);
        EXPECT_EQ(c.status, StatusText(outcome));
        EXPECT_EQ(c.sentence, Sentence(outcome));
    }
}

// The server going away mid-transfer is the port going away, as an adapter pulled out is.
TEST(TransferCore, AConnectionClosedMidTransferIsALostPort)
{
    TcpListener server;
    CSerialPort port(server.Url(), new ctb::SerialPort_DCS());
    ScriptedProtocol protocol;
    protocol.SetInterface(&port);
    ASSERT_EQ(0, port.Connect());
    // Closes the server's end as soon as the connection is accepted. Connect has succeeded by
    // then, so the loss falls into the transfer and not into the opening.
    server.Accept(std::chrono::seconds(2)).reset();
    protocol.result = UPLOAD_DATA_ERROR;
    protocol.during = [&port] {
        char bytes[4] = "SOH";
        char* buffer = bytes;
        unsigned int length = 3;
        // The port learns that the server has gone by using the connection. Without this exchange
        // there would be nothing during the upload to tell it so.
        port.SendAndRead(buffer, length, 3, 2000, 0);
    };
    const TransferOutcome outcome = Transfer(protocol).Upload("E2", "/img", 1, 1, 10);
    EXPECT_EQ(TransferEnd::PortLost, outcome.end);
    // The opening itself went well, so no open error may be reported: a port lost later is told by
    // the end alone.
    EXPECT_EQ(ctb::OpenError::None, outcome.openError);
    EXPECT_EQ(ctb::kPortLostText, StatusText(outcome));
    // No adapter to plug in: the words name the server.
    EXPECT_EQ(0u, Sentence(outcome).rfind(kConnectionLostMeaning, 0)) << Sentence(outcome);
}
// ser2net answers a connection to a device it cannot open with a line of text and hangs up: the
// text is no reply of the device's, and the port is gone however little of it was read.
TEST(TransferCore, AServerThatSaysWhyAndHangsUpIsALostPort)
{
    TcpListener server;
    CSerialPort port(server.Url(), new ctb::SerialPort_DCS());
    ScriptedProtocol protocol;
    protocol.SetInterface(&port);
    ASSERT_EQ(0, port.Connect());
    {
        // The descriptor belongs to this block, so the connection is closed at its end, after the
        // text has been written. The client thus finds the text first and the hang-up behind it.
        files::UniqueFd peer = server.Accept(std::chrono::seconds(2));
        ASSERT_TRUE(peer);
        const char kText[] = "Port's device already in use\r\n";
        // The size without the terminating zero, which is no part of the text on the line.
        ASSERT_EQ(static_cast<ssize_t>(sizeof kText - 1), ::write(peer.get(), kText, sizeof kText - 1));
    }
    protocol.result = UPLOAD_SOH_ERROR;
    protocol.during = [&port] {
        char bytes[2] = {0x01, 0};
        char* buffer = bytes;
        unsigned int length = 1;
        // Asks for a single byte of the 30 that were sent. The read succeeds and the rest stays
        // unread, yet the transfer must end as a lost port.
        port.SendAndRead(buffer, length, 1, 2000, 0);
        EXPECT_EQ(1u, length);
    };
    const TransferOutcome outcome = Transfer(protocol).Upload("E2", "/img", 1, 1, 10);
    EXPECT_EQ(TransferEnd::PortLost, outcome.end);
}
} // namespace
