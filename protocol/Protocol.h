#pragma once

#include "link/Interface.h"
#include "protocol/ListedNames.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>

// A transfer protocol spoken over a CInterface. The interface is not owned.
class CProtocol
{
public:
    virtual wxString read() = 0;
    virtual int upload(wxString memory, wxString path, long orderTimeout, long writeTimeout) = 0;
    virtual int download(wxString memory, wxString path, long orderTimeout, long readTimeout) = 0;
    virtual int PobierzListePlikow(wxArrayString& list, long orderTimeout, long readTimeout) = 0;
    virtual void enddownload() = 0;
    virtual ~CProtocol() = default;

    void SetInterface(CInterface* interface) { m_interface = interface; }
    CInterface* GetInterface() const { return m_interface; }
    // Bytes the device sent during the last operation: a file list with no names and nothing
    // received means a device that did not answer, not one without files.
    std::uint64_t BytesReceived() const { return m_bytesReceived; }
    // The names of the last file list that are not in it, with why (see ListedNames).
    const LeftOutNames& RefusedNames() const { return m_refusedNames; }
    // How far the last upload got: the image bytes the device acknowledged, and whether any of
    // the image went out at all (a memory that got none of it was not touched). Readable from
    // another thread, or a signal handler, while the upload runs.
    std::uint64_t ImageBytesConfirmed() const { return m_imageConfirmed.load(); }
    bool ImageTouched() const { return m_imageTouched.load(); }
    // Why the last upload ended with a File error after the port was opened: the image was not
    // the same at the end as at opening (cut, grown or rewritten by another program).
    bool ImageChanged() const { return m_imageChanged.load(); }
    // The image bytes that went out (a line sent again counts once), and for the line bootloader
    // the lines sent and the lines the image holds: a device that ends the upload early ("f3")
    // got only part of the image, as it asked.
    std::uint64_t ImageBytesSent() const { return m_imageSent.load(); }
    std::uint64_t LinesSent() const { return m_linesSent.load(); }
    std::uint64_t ImageLines() const { return m_imageLines.load(); }

protected:
    wxString m_name;
    wxString m_filePath;
    std::uint32_t m_blockLength = 0;
    CInterface* m_interface = nullptr;
    std::uint64_t m_bytesReceived = 0;
    LeftOutNames m_refusedNames;
    std::atomic<std::uint64_t> m_imageConfirmed{0};
    std::atomic<bool> m_imageTouched{false};
    std::atomic<bool> m_imageChanged{false};
    std::atomic<std::uint64_t> m_imageSent{0};
    std::atomic<std::uint64_t> m_linesSent{0};
    std::atomic<std::uint64_t> m_imageLines{0};
};
