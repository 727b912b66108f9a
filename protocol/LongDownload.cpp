#include "protocol/LongProtocol.h"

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
// The data file request is at most 256 bytes: "OKO", the name, CR LF.
constexpr size_t kMaxRequestName = 251;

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

// The file selection joins folder and name with '/': such a name would point outside the folder,
// at the folder itself, or at a name the device could never be asked for (the request carries only
// the text after the last '/').
bool LeavesFolder(const std::string& name)
{
    return name.find('/') != std::string::npos || name == "." || name == "..";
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
    const wxString name = CLongProtocol::NamePart(path);
    const std::string bytes = CLongProtocol::ToBytes(name);
    if (bytes.size() != name.length() || bytes.size() > kMaxRequestName)
        return false;
    request = "OKO" + bytes;
    request += CLongProtocol::CR;
    request += CLongProtocol::LF;
    return true;
}
} // namespace

class CLongProtocol::DownloadTarget
{
public:
    // Created or truncated; raw bytes. Nothing is logged: failures are result codes.
    bool Open(const wxString& path)
    {
        const wxCharBuffer name = path.mb_str(wxConvFile);
        if (!name.data() || name.length() == 0)
            return false;
        m_file.reset(std::fopen(name.data(), "wb"));
        return m_file != nullptr;
    }

    bool Write(const char* data, size_t count)
    {
        return std::fwrite(data, 1, count, m_file.get()) == count;
    }

    // Buffered bytes go out only now: a full disk may show here first.
    bool Close()
    {
        std::FILE* file = m_file.release();
        return file && std::fclose(file) == 0;
    }

private:
    struct Closer
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> m_file;
};

int CLongProtocol::PobierzListePlikow(wxArrayString& list, long orderTimeout, long /*readTimeout*/)
{
    if (!m_interface)
        return -1;
    const int opened = m_interface->Connect();
    if (opened != 0)
    {
        m_interface->Disconnect();
        return opened;
    }
    list.Clear();
    static const char request[] = {'O', 'S', 'K', CR, LF};
    std::vector<char> reply;
    Exchange(request, sizeof request, reply, 0, 0);
    // The device marks the end of the list only by falling silent.
    for (int shortReads = 0; shortReads < kShortReadsToEnd;)
    {
        if (ReadReply(reply, kEntrySize, orderTimeout) != kEntrySize)
        {
            ++shortReads;
            continue;
        }
        shortReads = 0;
        const std::string name = EntryName(reply.data());
        if (!LeavesFolder(name))
            list.Add(FromBytes(name.data(), name.size()));
    }
    m_interface->Disconnect();
    return 0;
}

int CLongProtocol::download(wxString memory, wxString path, long orderTimeout, long readTimeout)
{
    if (!m_interface)
        return DOWNLOAD_ENQ_ERROR;
    int result = m_interface->Connect();
    if (result == 0)
    {
        const Family family = FamilyOf(memory);
        if (family == Family::EMemory)
            result = EHandshake(memory, ENQ, orderTimeout, DOWNLOAD_ENQ_ERROR, DOWNLOAD_EX_ERROR);
        if (result == 0 && (family == Family::EMemory || family == Family::DataMemory))
            result = DownloadInto(family, path, orderTimeout, readTimeout);
    }
    m_interface->Disconnect();
    return result;
}

int CLongProtocol::DownloadInto(Family family, const wxString& path, long orderTimeout,
                                long readTimeout)
{
    m_filePath = path;
    std::string request;
    // Checked before the target is touched: a cut name would fetch another file.
    if (family == Family::DataMemory && !DataFileRequest(path, request))
        return DOWNLOAD_FILE_ERROR;
    DownloadTarget target;
    if (!target.Open(path))
        return DOWNLOAD_FILE_ERROR;
    int result = family == Family::DataMemory ? DownloadData(request, target, orderTimeout)
                                              : DownloadEMemory(target, readTimeout);
    if (!target.Close() && result == DOWNLOAD_OK)
        result = DOWNLOAD_FILE_ERROR;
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
    std::int32_t count = 0;
    std::int32_t received = 0;
    for (int shortReads = 1; shortReads <= kShortReadsToEnd && state != Finished;)
    {
        if (ReadReply(reply, recordSize, orderTimeout) != recordSize)
        {
            // No resynchronisation: a record cut by a pause is lost.
            ++shortReads;
            continue;
        }
        shortReads = 1;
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
    // Silence before the announced number of records: the file is incomplete.
    if (state != Finished && count > 0)
        return DOWNLOAD_DATA_ERROR;
    return DOWNLOAD_OK;
}

int CLongProtocol::DownloadEMemory(DownloadTarget& target, long readTimeout)
{
    m_blockLength = kFramePayload;
    std::vector<char> reply;
    for (;;)
    {
        const unsigned received = Exchange(&ACK, 1, reply, m_blockLength + 2, readTimeout);
        // The frame's first and last bytes (STX, ETX) are not kept.
        if (received > 2 && !target.Write(reply.data() + 1, received - 2))
            return DOWNLOAD_FILE_ERROR;
        if (received == 0 || (received == 1 && reply[0] == ETB))
            return DOWNLOAD_OK;
    }
}
