#pragma once

#include "protocol/ProgressListener.h"
#include "protocol/Protocol.h"
#include "protocol/ResultCodes.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DownloadTarget;

// The LONG protocol: E-memories, the line and block bootloaders and the data memory.
class CLongProtocol : public CProtocol
{
public:
    // Progress goes to listener (not owned; null for none).
    explicit CLongProtocol(ProgressListener* listener = nullptr);
    void SetProgressListener(ProgressListener* listener) { m_listener = listener; }

    wxString read() override;
    int upload(wxString memory, wxString path, long orderTimeout, long writeTimeout) override;
    int download(wxString memory, wxString path, long orderTimeout, long readTimeout) override;
    int PobierzListePlikow(wxArrayString& list, long orderTimeout, long readTimeout) override;
    void enddownload() override;

    static int CRC16(const char* data, int count);

    // Bounds on what the device may send, whatever it sends: past them the download fails.
    static constexpr size_t kMaxListEntries = 65536;
    static constexpr std::uint64_t kMaxDownloadBytes = 16u << 20;

    // The progress a transfer reports when it moves but the whole is not known (an E-memory
    // download): a sign of activity, not a percentage.
    static constexpr int kProgressActivity = -1;

    using Clock = std::chrono::steady_clock;
    // Where the overall deadlines read the time (tests give a scripted clock).
    void SetClock(std::function<Clock::time_point()> clock) { m_clock = std::move(clock); }

    // Control characters of the line.
    static constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06,
                          LF = 0x0A, CR = 0x0D, ETB = 0x17;

    enum class Family
    {
        EMemory,
        LineBootloader,
        BlockBootloader,
        DataMemory,
        None
    };
    static Family FamilyOf(const wxString& memory);
    // Text for and from the device is bytes: one character per byte.
    static std::string ToBytes(const wxString& text);
    static wxString FromBytes(const char* data, size_t count);
    // The text after the last '/' of a path (the whole path when it has none).
    static wxString NamePart(const wxString& path);
    // The name part of path as the device gets it, one byte a character; false when a character
    // has no such byte or the name is longer than limit bytes.
    static bool DeviceName(const wxString& path, size_t limit, std::string& bytes);
    // The longest names the block bootloader's header and the data file request can carry.
    static constexpr size_t kMaxHeaderName = 1023; // and its closing zero byte
    static constexpr size_t kMaxRequestName = 251;

private:
    // --- shared by every operation -------------------------------------------------------
    // One exchange: sends request and, unless expect is 0, reads at most expect bytes within
    // timeout ms into reply. Returns the number of bytes received.
    unsigned Exchange(const char* request, unsigned length, std::vector<char>& reply,
                      unsigned expect, long timeout);
    unsigned ReadReply(std::vector<char>& reply, unsigned expect, long timeout);
    // Opens the port; after an operation that failed, first lets a late reply to its last request
    // go by (orderTimeout ms of quiet), so that it is not taken for the next one's.
    int Open(long orderTimeout);
    // Notes how the operation that opened the port ended, for the next Open.
    void Settle(bool connected, int result) { m_unsettled = connected && result != 0; }
    // Wake-up byte then memory selection, each awaited for ACK. Returns 0, or failWake /
    // failSelect.
    int EHandshake(const wxString& memory, char wakeUp, long orderTimeout, int failWake,
                   int failSelect);
    void ReportProgress(int percent);

    // --- upload ---------------------------------------------------------------------------
    // The image being sent; closed on every path.
    class ImageFile;
    // Whether the image can go out whole to the family: checked before the device is woken.
    // Counts the line bootloader's lines.
    bool ImageUsable(Family family, ImageFile& image, const wxString& path);
    // UPLOAD_FILE_ERROR, noted as such, when the image is not as it was at opening now that sent
    // of its bytes went out; else 0.
    int CheckUnchanged(const ImageFile& image, std::uint64_t sent);
    int UploadEMemory(ImageFile& image, long writeTimeout);
    int UploadLines(ImageFile& image, long writeTimeout);
    int UploadBlocks(ImageFile& image, const wxString& path, long writeTimeout);
    // Reads until 'C', within twice the write time-out in all; UPLOAD_NO_C on silence, a zero
    // byte or the end of that time.
    int WaitForC(long writeTimeout);
    // Throws away whatever input is already queued, without waiting for more.
    void DrainInput();

    // --- file list and download -----------------------------------------------------------
    int DownloadData(const std::string& request, DownloadTarget& target, long orderTimeout);
    int DownloadEMemory(DownloadTarget& target, long readTimeout);

    ProgressListener* m_listener;
    std::function<Clock::time_point()> m_clock = [] { return Clock::now(); };
    bool m_unsettled = false; // the last operation on the port failed
    std::uint64_t m_bytesDropped = 0; // came unasked and was thrown away, in this download
};
