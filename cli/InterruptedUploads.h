#pragma once

#include "protocol/Protocol.h"

#include <cstdint>
#include <string>

// On SIGINT, SIGTERM or SIGHUP, before the process ends: says on standard error for each upload
// under way what its memory now holds ("upload interrupted: E2 holds a partial image (1024 of
// 4096 bytes): run the upload again"), and for each download what became of its target
// ("download interrupted: 'e2.bin' stays as it was"), removes the private temporaries, then hands
// the signal on to the handler that was there before (the partial downloads' removal), and the
// signal ends the process. A signal the process ignores stays ignored. Call once, after
// RemovePartialDownloadsOnSignals.
void ReportInterruptedUploadsOnSignals();

// An upload that the report covers while this lives; made before the upload starts.
class UploadWatch
{
public:
    // prefix: the port's "COM5: " in a run on several ports, else empty. memory: as shown.
    // total: the image's size.
    UploadWatch(const CProtocol& protocol, const std::string& prefix, const std::string& memory,
                std::uint64_t total);
    ~UploadWatch();
    UploadWatch(const UploadWatch&) = delete;
    UploadWatch& operator=(const UploadWatch&) = delete;

private:
    int m_slot = -1;
};

// A download that the report covers while this lives; made before the download starts.
class DownloadWatch
{
public:
    // prefix: as UploadWatch's. what: "download", or the name a fetch asked for. left: what the
    // target is now, e.g. "'e2.bin' stays as it was".
    DownloadWatch(const std::string& prefix, const std::string& what, const std::string& left);
    ~DownloadWatch();
    DownloadWatch(const DownloadWatch&) = delete;
    DownloadWatch& operator=(const DownloadWatch&) = delete;

private:
    int m_slot = -1;
};
