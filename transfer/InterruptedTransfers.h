#pragma once

#include "files/StopSignals.h"
#include "protocol/Protocol.h"

#include <cstdint>
#include <string>

// What a stop signal says on standard error of a transfer under way before it ends the process
// (see HandleStopSignals). Each line begins with head: the program's name and, in a run on several
// ports, the port's ("mirolan-cli: COM5: ").

// An upload, while this lives: "upload interrupted: E2 holds a partial image (1024 of 4096
// bytes): run the upload again", from what the protocol has confirmed when the signal comes.
class UploadWatch : private StopReport
{
public:
    // memory: as shown. total: the image's size.
    UploadWatch(const CProtocol& protocol, const std::string& head, const std::string& memory,
                std::uint64_t total);
    ~UploadWatch() { ForgetReportOnStop(m_slot); }
    UploadWatch(const UploadWatch&) = delete;
    UploadWatch& operator=(const UploadWatch&) = delete;

private:
    std::size_t Format(char* line, std::size_t capacity) const noexcept override;

    const CProtocol& m_protocol;
    const std::string m_head;
    const std::string m_memory;
    const std::uint64_t m_total;
    int m_slot;
};

// A download, while this lives: what became of its target, which does not change while it runs.
class DownloadWatch : private StopReport
{
public:
    // what: "download", or the name a fetch asked for. left: what the target is now, e.g.
    // "'e2.bin' stays as it was".
    DownloadWatch(const std::string& head, const std::string& what, const std::string& left);
    ~DownloadWatch() { ForgetReportOnStop(m_slot); }
    DownloadWatch(const DownloadWatch&) = delete;
    DownloadWatch& operator=(const DownloadWatch&) = delete;

private:
    std::size_t Format(char* line, std::size_t capacity) const noexcept override;

    const std::string m_line;
    int m_slot;
};
