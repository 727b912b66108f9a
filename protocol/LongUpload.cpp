#include "protocol/LongProtocol.h"

#include "protocol/CrcBlock.h"
#include "protocol/ImageFile.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <vector>

namespace
{
constexpr size_t kEPayload = 256;
constexpr size_t kLineCapacity = 258;
constexpr unsigned kLineReply = 4;
constexpr int kLineAttempts = 3;
constexpr char kFill = 0x1C;
constexpr char kReady = 'C';
// Enough for many queued 'C's; a line that never falls silent must not hold the upload for good.
constexpr unsigned kDrainLimit = 4096;

int Percent(std::uint64_t value)
{
    return value > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}
} // namespace

int CLongProtocol::upload(wxString memory, wxString path, long orderTimeout, long writeTimeout)
{
    m_bytesReceived = 0;
    m_imageConfirmed = 0;
    m_imageTouched = false;
    m_imageChanged = false;
    m_imageSent = 0;
    m_linesSent = 0;
    m_imageLines = 0;
    if (!m_interface)
        return UPLOAD_SOH_ERROR;
    const Family family = FamilyOf(memory);
    m_filePath = path;
    // Checked before the port is opened: a memory woken for an image that cannot go out whole
    // would be left erased.
    ImageFile image;
    if (!image.Open(path) || !ImageUsable(family, image, path))
        return UPLOAD_FILE_ERROR;

    int result = Open(orderTimeout);
    const bool connected = result == 0;
    if (result == 0 && family == Family::EMemory)
        result = EHandshake(memory, SOH, orderTimeout, UPLOAD_SOH_ERROR, UPLOAD_EX_ERROR);
    if (result == 0)
    {
        if (family == Family::EMemory)
            result = UploadEMemory(image, writeTimeout);
        else if (family == Family::LineBootloader)
            result = UploadLines(image, writeTimeout);
        else if (family == Family::BlockBootloader)
            result = UploadBlocks(image, path, writeTimeout);
    }
    // The E-memory is told the upload is over whatever happened, once it could be reached.
    if (connected && family == Family::EMemory)
    {
        std::vector<char> none;
        Exchange(&ETB, 1, none, 0, 0);
    }
    Settle(connected, result);
    m_interface->Disconnect();
    return result;
}

bool CLongProtocol::ImageUsable(Family family, ImageFile& image, const wxString& path)
{
    std::string name;
    if (family == Family::BlockBootloader)
        return DeviceName(path, kMaxHeaderName, name);
    if (family != Family::LineBootloader)
        return true;
    // Every line must go out whole: a device left with half an image is worse off than one
    // that got nothing.
    std::vector<char> line;
    ImageFile::Line step;
    std::uint64_t lines = 0;
    while ((step = image.NextLine(line, kLineCapacity)) == ImageFile::Line::Full)
        ++lines;
    m_imageLines = lines;
    return step == ImageFile::Line::End && image.Rewind();
}

int CLongProtocol::CheckUnchanged(const ImageFile& image, std::uint64_t sent)
{
    if (!image.Changed(sent))
        return 0;
    m_imageChanged = true;
    return UPLOAD_FILE_ERROR;
}

int CLongProtocol::UploadEMemory(ImageFile& image, long writeTimeout)
{
    m_blockLength = kEPayload;
    std::vector<char> frame(kEPayload + 2);
    std::vector<char> reply;
    std::uint64_t sent = 0;
    int shown = -1;
    for (size_t n = image.Read(&frame[1], kEPayload); n > 0; n = image.Read(&frame[1], kEPayload))
    {
        frame[0] = STX;
        frame[n + 1] = ETX;
        m_imageTouched = true;
        m_imageSent += n;
        if (Exchange(frame.data(), static_cast<unsigned>(n + 2), reply, 1, writeTimeout) != 1 ||
            reply[0] != ACK)
            return UPLOAD_DATA_ERROR;
        // A memory takes minutes at low speeds: the user sees it move, once per new percent.
        sent += n;
        m_imageConfirmed = sent;
        const int percent = image.Length() > 0 ? Percent(sent * 100 / image.Length()) : 100;
        if (percent != shown)
            ReportProgress(shown = percent);
    }
    if (image.Failed())
        return UPLOAD_FILE_ERROR;
    // The memory takes the frames as they come; the ETB that follows ends it whatever this says.
    return CheckUnchanged(image, sent);
}

int CLongProtocol::UploadLines(ImageFile& image, long writeTimeout)
{
    m_blockLength = kEPayload;
    std::vector<char> line;
    line.reserve(kLineCapacity);
    ImageFile::Line step;
    std::vector<char> reply;
    std::uint64_t bytesSent = 0;
    std::uint64_t linesSent = 0;
    while ((step = image.NextLine(line, kLineCapacity)) == ImageFile::Line::Full)
    {
        // A line past those counted at opening belongs to another image.
        if (linesSent == m_imageLines)
            break;
        bool accepted = false;
        bool last = false;
        m_imageTouched = true;
        for (int attempt = 0; attempt < kLineAttempts && !accepted; ++attempt)
        {
            // Exchange sends from a copy: the reply must not land in the line.
            const unsigned got = Exchange(line.data(), static_cast<unsigned>(line.size()), reply,
                                          kLineReply, writeTimeout);
            accepted = got == kLineReply && reply[0] == 'f' && (reply[1] == '1' || reply[1] == '3');
            last = accepted && reply[1] == '3';
        }
        bytesSent += line.size();
        ++linesSent;
        m_imageSent = bytesSent;
        m_linesSent = linesSent;
        if (accepted)
            m_imageConfirmed = bytesSent;
        if (linesSent % 16 == 1 && image.Length() > 0)
            ReportProgress(Percent(bytesSent * 100 / image.Length()));
        if (!accepted)
            return UPLOAD_DATA_ERROR;
        // The device asked for no more: what it got is what it wanted, whatever became of the file.
        if (last)
            return UPLOAD_OK;
    }
    if (image.Failed())
        return UPLOAD_FILE_ERROR;
    // A bad line, one too many or too few, or another length: the file changed after it was
    // checked, and the device would take a part, or a mix, for the image.
    if (step != ImageFile::Line::End || linesSent != m_imageLines)
    {
        m_imageChanged = true;
        return UPLOAD_FILE_ERROR;
    }
    return CheckUnchanged(image, image.Position());
}

int CLongProtocol::UploadBlocks(ImageFile& image, const wxString& path, long writeTimeout)
{
    m_blockLength = CrcBlock::kLong;
    // One spare byte: Exchange wants one more than the request, and growing would move the block.
    std::vector<char> block(CrcBlock::kLongOnWire + 1);
    std::vector<char> reply;
    std::string nameBytes;
    // A name that is no 8-bit text, or too long for the header, would reach the device cut.
    if (!DeviceName(path, kMaxHeaderName, nameBytes))
        return UPLOAD_FILE_ERROR;
    const size_t headerSize = CrcBlock::ComposeHeader(block, nameBytes);
    if (headerSize == 0)
        return UPLOAD_FILE_ERROR;

    if (const int waited = WaitForC(writeTimeout))
        return waited;
    // The receiver repeats 'C' while it waits: stale ones would be read as the header's reply.
    DrainInput();

    const std::uint64_t length = image.Length();
    auto report = [&](std::uint64_t number) {
        if (length > 0)
            ReportProgress(Percent(number * 102400 / length));
    };
    bool accepted = Exchange(block.data(), static_cast<unsigned>(headerSize), block, 2,
                             writeTimeout) == 2 &&
                    block[0] == ACK && block[1] == kReady;
    report(0);
    if (!accepted)
        return UPLOAD_DATA_ERROR;

    for (std::uint64_t number = 1;; ++number)
    {
        const size_t n = image.Read(&block[CrcBlock::kPayloadAt], CrcBlock::kLong);
        if (n == 0)
            break;
        const size_t payload = n < CrcBlock::kShort ? CrcBlock::kShort : CrcBlock::kLong;
        const size_t size =
            CrcBlock::Seal(block, static_cast<unsigned>(number & 0xFF), n, payload, kFill);
        m_imageTouched = true;
        accepted =
            Exchange(block.data(), static_cast<unsigned>(size), block, 1, writeTimeout) == 1 &&
            block[0] == ACK;
        m_imageSent += n;
        report(number);
        if (!accepted)
            return UPLOAD_DATA_ERROR;
        m_imageConfirmed += n;
    }
    if (image.Failed())
        return UPLOAD_FILE_ERROR;
    // Before EOT: after it the device takes what it got for the whole image.
    if (const int changed = CheckUnchanged(image, m_imageSent))
        return changed;

    if (Exchange(&EOT, 1, reply, 2, writeTimeout) != 2 || reply[0] != ACK || reply[1] != kReady)
        return UPLOAD_EOT_ERROR;

    const size_t endSize = CrcBlock::Seal(block, 0, 0, CrcBlock::kShort, '\0');
    if (Exchange(block.data(), static_cast<unsigned>(endSize), block, 1, writeTimeout) != 1 ||
        block[0] != ACK)
        return UPLOAD_END_ERROR;
    return UPLOAD_OK;
}

int CLongProtocol::WaitForC(long writeTimeout)
{
    // A device that keeps sending other bytes must not hold the upload for good: the whole wait
    // has one deadline. Capped at a day, far beyond any sensible setting, to stay in range.
    constexpr long kDayMs = 24L * 60 * 60 * 1000;
    const long wait = writeTimeout <= 0 ? 0 : writeTimeout >= kDayMs / 2 ? kDayMs : 2 * writeTimeout;
    const Clock::time_point deadline = m_clock() + std::chrono::milliseconds(wait);
    std::vector<char> reply;
    for (;;)
    {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - m_clock());
        if (ReadReply(reply, 1, std::max<long>(0, static_cast<long>(left.count()))) != 1 ||
            reply[0] == '\0')
            return UPLOAD_NO_C;
        if (reply[0] == kReady)
            return 0;
        if (m_clock() >= deadline)
            return UPLOAD_NO_C;
    }
}

void CLongProtocol::DrainInput()
{
    std::vector<char> scrap;
    for (unsigned drained = 0; drained < kDrainLimit;)
    {
        const unsigned got = ReadReply(scrap, 256, 0);
        if (got == 0)
            break;
        drained += got;
    }
}
