#pragma once

#include "protocol/Protocol.h"
#include "transfer/Outcome.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <optional>

// Runs one operation of a protocol and says how it ended. Used by the worker and mirolan-cli
// alike, so that both faces take a result for the same thing.
class Transfer
{
public:
    // port: where an open error or a lost port shows (a CSerialPort under the protocol's
    // interface, which may wrap it); null for the protocol's own interface.
    explicit Transfer(CProtocol& protocol, CInterface* port = nullptr);

    // imageBytes: the image's size as the caller knows it; else it is read from the file.
    TransferOutcome Upload(const wxString& memory, const wxString& path, long orderTimeout,
                           long writeTimeout, std::optional<std::uint64_t> imageBytes = {});
    TransferOutcome Download(const wxString& memory, const wxString& path, long orderTimeout,
                             long readTimeout);
    // names: the device's list when it arrived whole, else empty.
    TransferOutcome ListFiles(wxArrayString& names, long orderTimeout, long readTimeout);

private:
    TransferOutcome Ended(TransferKind kind, const wxString& memory, int result);
    CInterface* Port() const;

    CProtocol& m_protocol;
    CInterface* m_port;
};
