#include "protocol/LongProtocol.h"

#include "files/DownloadTarget.h"
#include "protocol/ListedNames.h"

#include <wx/strconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
constexpr unsigned kEntrySize = 13;
constexpr unsigned kEntryNameSize = 8;
constexpr unsigned kHeaderRecordSize = 25;
constexpr unsigned kMeasurementRecordSize = 12;
constexpr unsigned kFramePayload = 256;
constexpr int kShortReadsToEnd = 3;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool StartsWith(const char* record, const char* prefix)
{
    return std::memcmp(record, prefix, std::strlen(prefix)) == 0;
}

// The first 8 bytes of an entry, up to a zero byte, without trailing blanks.
std::string EntryName(const char* entry)
{
    size_t length = 0;
    while (length < kEntryNameSize && entry[length] != '\0')
        ++length;
    while (length > 0 && IsBlank(entry[length - 1]))
        --length;
    return std::string(entry, length);
}

// The count record: its text up to a zero byte, read as strtol reads base 10; a 32-bit value as
// the device means it, saturated like strtol on overflow.
std::int32_t CountOf(const char* record, size_t size)
{
    const std::string text(record, strnlen(record, size));
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// "OKO", the name part of the path as bytes, CR LF. False when the name cannot go out whole: longer
// than the request allows, or with characters that are no single byte.
bool DataFileRequest(const wxString& path, std::string& request)
{
    std::string name;
    if (!CLongProtocol::DeviceName(path, CLongProtocol::kMaxRequestName, name))
        return false;
    request = "OKO" + name;
    request += CLongProtocol::CR;
    request += CLongProtocol::LF;
    return true;
}
} // namespace

int CLongProtocol::PobierzListePlikow(wxArrayString& list, long orderTimeout, long /*readTimeout*/)
{
    m_bytesReceived = 0;
    m_refusedNames = LeftOutNames();
    if (!m_interface)
        return -1;
    const int opened = Open(orderTimeout);
    if (opened != 0)
    {
        m_interface->Disconnect();
        return opened;
    }
    list.Clear();
    static const char request[] = {'O', 'S', 'K', CR, LF};
    std::vector<char> reply;
    Exchange(request, sizeof request, reply, 0, 0);
    int result = 0;
    size_t entries = 0;
    ListedNames names;
    // The device marks the end of the list only by falling silent. A hang-up, a cut entry (an
    // echo, garbage) or a list without end is no list to trust.
    for (int shortReads = 0; shortReads < kShortReadsToEnd && result == 0;)
    {
        const unsigned got = ReadReply(reply, kEntrySize, orderTimeout);
        if (got != kEntrySize)
        {
            if (got > 0 || m_interface->PortLost())
                result = DOWNLOAD_DATA_ERROR;
            ++shortReads;
            continue;
        }
        shortReads = 0;
        if (++entries > kMaxListEntries)
        {
            result = DOWNLOAD_DATA_ERROR;
            break;
        }
        const std::string name = EntryName(reply.data());
        // Each name becomes a file in the folder the user chose: the device does not get to
        // choose one outside it, a hidden one or one with control bytes.
        names.AddListed(FromBytes(name.data(), name.size()));
    }
    names.MoveTakenInto(list);
    m_refusedNames = names.Refused();
    Settle(true, result);
    m_interface->Disconnect();
    return result;
}

int CLongProtocol::download(wxString memory, wxString path, long orderTimeout, long readTimeout)
{
    m_bytesReceived = 0;
    if (!m_interface)
        return DOWNLOAD_ENQ_ERROR;
    const Family family = FamilyOf(memory);
    if (family != Family::EMemory && family != Family::DataMemory)
    {
        // Nothing to exchange; the named file is left alone.
        const int opened = m_interface->Connect();
        m_interface->Disconnect();
        return opened;
    }
    m_filePath = path;
    std::string request;
    // Both checked before the device is woken: a cut name would fetch another file, and a
    // target that cannot be written would throw the transfer away.
    if (family == Family::DataMemory && !DataFileRequest(path, request))
        return DOWNLOAD_FILE_ERROR;
    DownloadTarget target;
    if (!target.Open(path))
        return DOWNLOAD_FILE_ERROR;

    int result = Open(orderTimeout);
    const bool connected = result == 0;
    if (result == 0 && family == Family::EMemory)
        result = EHandshake(memory, ENQ, orderTimeout, DOWNLOAD_ENQ_ERROR, DOWNLOAD_EX_ERROR);
    if (result == 0)
        result = family == Family::DataMemory ? DownloadData(request, target, orderTimeout)
                                              : DownloadEMemory(target, readTimeout);
    // Only a download the device ended itself replaces the target; otherwise it stays as it was.
    // In place before the port closes, so that whoever sees the end finds the file.
    if (result == DOWNLOAD_OK && !target.Commit())
        result = DOWNLOAD_FILE_ERROR;
    Settle(connected, result);
    m_interface->Disconnect();
    return result;
}

int CLongProtocol::DownloadData(const std::string& request, DownloadTarget& target,
                                long orderTimeout)
{
    std::vector<char> reply;
    Exchange(request.data(), static_cast<unsigned>(request.size()), reply, 0, 0);

    enum State
    {
        Finished,
        AwaitCountTitle,
        AwaitCount,
        AwaitMeasurementTitle,
        AwaitColumnTitles,
        Measurements
    };
    State state = AwaitCountTitle;
    unsigned recordSize = kHeaderRecordSize;
    bool counted = false;
    std::int32_t count = 0;
    std::int32_t received = 0;
    std::uint64_t stored = 0;
    for (int shortReads = 1; shortReads <= kShortReadsToEnd && state != Finished;)
    {
        const unsigned got = ReadReply(reply, recordSize, orderTimeout);
        if (got != recordSize)
        {
            // The end is silence, never a hang-up; and a record cut by a pause is lost for good
            // (there is no resynchronisation), so the file would not be whole.
            if (got > 0 || m_interface->PortLost())
                return DOWNLOAD_DATA_ERROR;
            ++shortReads;
            continue;
        }
        shortReads = 1;
        stored += recordSize;
        if (stored > kMaxDownloadBytes)
            return DOWNLOAD_DATA_ERROR;
        const char* record = reply.data();
        if (!target.Write(record, recordSize))
            return DOWNLOAD_FILE_ERROR;
        switch (state)
        {
        case AwaitCountTitle:
            if (StartsWith(record, "Liczno"))
                state = AwaitCount;
            break;
        case AwaitCount:
            count = CountOf(record, recordSize);
            counted = true;
            state = AwaitMeasurementTitle;
            ReportProgress(0);
            break;
        case AwaitMeasurementTitle:
            if (StartsWith(record, "Pomiary"))
                state = AwaitColumnTitles;
            break;
        case AwaitColumnTitles:
            state = Measurements;
            recordSize = kMeasurementRecordSize;
            break;
        case Measurements:
            ++received;
            if (count != 0 && received % 16 == 1)
                ReportProgress(static_cast<int>(static_cast<long long>(received) * 100 / count));
            if (received == count)
            {
                ReportProgress(100);
                state = Finished;
            }
            break;
        case Finished:
            break;
        }
    }
    if (state == Finished)
        return DOWNLOAD_OK;
    // Silence is the end only for a file that announced its count and needs no number of
    // records: without the count title and record it is no data file (an echo, garbage, nothing).
    return counted && count <= 0 ? DOWNLOAD_OK : DOWNLOAD_DATA_ERROR;
}

int CLongProtocol::DownloadEMemory(DownloadTarget& target, long readTimeout)
{
    m_blockLength = kFramePayload;
    constexpr std::uint64_t kMaxFrames = kMaxDownloadBytes / kFramePayload;
    // What came unasked between the frames is dropped, but it was read all the same: a device
    // that streams without waiting for the ACKs must not keep the download reading past its bound.
    constexpr std::uint64_t kMaxInput = (kMaxFrames + 1) * (kFramePayload + 2);
    m_bytesDropped = 0;
    std::vector<char> reply;
    for (std::uint64_t frames = 0;; ++frames)
    {
        const unsigned received = Exchange(&ACK, 1, reply, m_blockLength + 2, readTimeout);
        // The device's lone ETB is the only end; silence, a hang-up or a reply that is not a
        // whole frame before it means the image is not whole.
        if (received == 1 && reply[0] == ETB)
            return DOWNLOAD_OK;
        if (received < 2 || reply[0] != STX || reply[received - 1] != ETX || frames >= kMaxFrames ||
            m_bytesReceived + m_bytesDropped > kMaxInput)
            return DOWNLOAD_DATA_ERROR;
        // The frame's first and last bytes (STX, ETX) are not kept.
        if (!target.Write(reply.data() + 1, received - 2))
            return DOWNLOAD_FILE_ERROR;
        // The memory's size is not known beforehand: the user sees that it moves.
        ReportProgress(kProgressActivity);
    }
}
