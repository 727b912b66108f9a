#include "link/SerialPort.h"
#include "protocol/ResultCodes.h"
#include "transfer/Transfer.h"
#include "transfer/Words.h"
#include "tests/support/SilentInterface.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// A protocol whose every operation ends as the test says, having received what it says.
class ScriptedProtocol : public CProtocol
{
public:
    int result = 0;
    std::uint64_t received = 0;
    std::uint64_t confirmed = 0;
    bool touched = false;
    wxArrayString listed;

    wxString read() override { return wxString(); }
    int upload(wxString, wxString, long, long) override
    {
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
        list = listed;
        return result;
    }
    void enddownload() override {}
};

class Line : public SilentInterface
{
public:
    bool lost = false;
    wxString GetInterfaceName() override { return "com2"; }
    bool PortLost() override { return lost; }
};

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
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptedProtocol protocol;
        Line line;
        protocol.SetInterface(&line);
        protocol.result = c.result;
        protocol.received = c.received;
        protocol.confirmed = 1280;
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
    setenv("MIROLAN_COM8", "/nonexistent/mirolan-test-port", 1);
    CSerialPort port("com8", new ctb::SerialPort_DCS());
    ScriptedProtocol protocol;
    protocol.SetInterface(&port);
    ASSERT_NE(0, port.Connect());
    protocol.result = UPLOAD_SOH_ERROR;
    const TransferOutcome outcome = Transfer(protocol).Upload("E2", "/img", 1, 1, 10);
    unsetenv("MIROLAN_COM8");
    EXPECT_EQ(TransferEnd::Unavailable, outcome.end);
    EXPECT_EQ(ctb::OpenError::Absent, outcome.openError);
    EXPECT_EQ("COM8 absent", StatusText(outcome));
    // Its reason is said apart, with the port's device: nothing to add about the memory.
    EXPECT_EQ("", Sentence(outcome));
}
} // namespace
