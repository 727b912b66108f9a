/*
 * Runs one protocol operation and gathers what is known of its end into a TransferOutcome. Each
 * public method calls the protocol and then Ended, which reads the byte count and the port's error
 * state that the run left behind, so no other operation may come between the two. Upload then adds
 * the protocol's image counters.
 */
#include "transfer/Transfer.h"

#include "link/SerialPort.h"
#include "protocol/ResultCodes.h"

#include <sys/stat.h>

namespace
{
std::uint64_t FileSize(const wxString& path)
{
    struct stat status;
    const wxScopedCharBuffer name = path.mb_str(wxConvFile);
    // A name that cannot be converted has null data, which must not reach stat; that case and a
    // failed stat both give size 0.
    return name.data() && ::stat(name.data(), &status) == 0
               ? static_cast<std::uint64_t>(status.st_size)
               : 0;
}

const CSerialPort* SerialOf(const CInterface* port)
{
    // dynamic_cast gives null for another kind of interface and also for a null port, so callers
    // need only test the result.
    return dynamic_cast<const CSerialPort*>(port);
}
} // namespace

Transfer::Transfer(CProtocol& protocol, CInterface* port) : m_protocol(protocol), m_port(port) {}

CInterface* Transfer::Port() const
{
    // The port given to the constructor comes first: when the protocol's interface is a wrapper,
    // the cast in SerialOf would not find the serial port inside it.
    return m_port ? m_port : m_protocol.GetInterface();
}

TransferOutcome Transfer::Ended(TransferKind kind, const wxString& memory, int result)
{
    TransferOutcome outcome;
    outcome.kind = kind;
    outcome.result = result;
    outcome.memory = memory.ToStdString();
    outcome.received = m_protocol.BytesReceived();
    CInterface* port = Port();
    if (port)
        outcome.port = port->GetInterfaceName().ToStdString();
    if (const CSerialPort* serial = SerialOf(port))
    {
        outcome.openError = serial->LastOpenError();
        outcome.openDetail = serial->LastOpenDetail();
    }
    // The order of these tests matters. An open error outranks any result code, and a lost port
    // counts only when the result is a failure, so a loss after a complete transfer does not spoil
    // it. A data file download with DOWNLOAD_DATA_ERROR is NothingSent at 0 bytes received, but
    // Failed from the first byte on.
    if (outcome.openError != ctb::OpenError::None)
        outcome.end = TransferEnd::Unavailable;
    // Said in place of the result: "Data error" would blame the device.
    else if (result != 0 && port && port->PortLost())
        outcome.end = TransferEnd::PortLost;
    // A device that is off, on another port or in another mode is silent too: not an empty list,
    // and no file of that name. A data file always begins with its header records.
    else if ((kind == TransferKind::FileList && result == 0 && outcome.received == 0) ||
             (kind == TransferKind::Download && result == DOWNLOAD_DATA_ERROR &&
              FamilyOfLabel(outcome.memory) == MemoryFamily::DataMemory && outcome.received == 0))
        outcome.end = TransferEnd::NothingSent;
    else
        outcome.end = result == 0 ? TransferEnd::Ok : TransferEnd::Failed;
    return outcome;
}

TransferOutcome Transfer::Upload(const wxString& memory, const wxString& path, long orderTimeout,
                                 long writeTimeout, std::optional<std::uint64_t> imageBytes)
{
    // Taken before the upload, so that it is the size at the start even if the file changes while
    // it goes out. A size of 0 from the caller is used as it is: the test is for presence, not
    // value.
    const std::uint64_t size = imageBytes ? *imageBytes : FileSize(path);
    const int result = m_protocol.upload(memory, path, orderTimeout, writeTimeout);
    TransferOutcome outcome = Ended(TransferKind::Upload, memory, result);
    outcome.imageBytes = size;
    outcome.confirmed = m_protocol.ImageBytesConfirmed();
    outcome.sent = m_protocol.ImageBytesSent();
    outcome.linesSent = m_protocol.LinesSent();
    outcome.imageLines = m_protocol.ImageLines();
    outcome.touched = m_protocol.ImageTouched();
    outcome.changed = m_protocol.ImageChanged();
    return outcome;
}

TransferOutcome Transfer::Download(const wxString& memory, const wxString& path, long orderTimeout,
                                   long readTimeout)
{
    const int result = m_protocol.download(memory, path, orderTimeout, readTimeout);
    return Ended(TransferKind::Download, memory, result);
}

TransferOutcome Transfer::ListFiles(wxArrayString& names, long orderTimeout, long readTimeout)
{
    // Cleared first, so that entries from an earlier call cannot mix with the new list.
    names.Clear();
    const int result = m_protocol.PobierzListePlikow(names, orderTimeout, readTimeout);
    // Names of a list that failed are not the device's list.
    if (result != 0)
        names.Clear();
    // A list request names no memory, so the data memory's label is filled in here for the
    // outcome.
    return Ended(TransferKind::FileList, "Data QL series", result);
}
