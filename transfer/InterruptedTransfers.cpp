/*
 * Builds the one line that a stop signal prints about an upload or a download under way. Each
 * watch prepares its texts and registers itself in its constructor, and Format later fills the
 * caller's buffer. The upload's line asks the protocol for its progress at that moment, while the
 * download's is fixed from the start.
 */
#include "transfer/InterruptedTransfers.h"

#include "transfer/UploadEnd.h"

#include <algorithm>
#include <cstring>

namespace
{
// As much of text as fits before the line's last byte, which stays for its '\n'.
std::size_t Put(char* line, std::size_t at, std::size_t capacity, const std::string& text)
{
    // Needs at < capacity, or the unsigned subtraction wraps. With capacity 8 and at 0, a text of
    // 10 bytes is cut to 7, leaving index 7 free.
    const std::size_t count = std::min(text.size(), capacity - 1 - at);
    std::memcpy(line + at, text.data(), count);
    return at + count;
}
} // namespace

// m_slot is the last member, so the texts and the total are ready before a signal can ask for the
// line.
UploadWatch::UploadWatch(const CProtocol& protocol, const std::string& head,
                         const std::string& memory, std::uint64_t total)
    : m_protocol(protocol), m_head(head + "upload interrupted: "),
      m_memory(memory), m_total(total), m_slot(ReportOnStop(*this))
{
}

std::size_t UploadWatch::Format(char* line, std::size_t capacity) const noexcept
{
    std::size_t length = Put(line, 0, capacity, m_head);
    length += FormatUploadEnd(line + length, capacity - length, m_memory.c_str(),
                              m_protocol.ImageTouched(), m_protocol.ImageBytesConfirmed(), m_total);
    // Keeps the newline inside the buffer whatever length was added above.
    length = std::min(length, capacity - 1);
    line[length++] = '\n';
    return length;
}

DownloadWatch::DownloadWatch(const std::string& head, const std::string& what,
                             const std::string& left)
    : m_line(head + what + " interrupted: " + left),
      m_slot(ReportOnStop(*this))
{
}

std::size_t DownloadWatch::Format(char* line, std::size_t capacity) const noexcept
{
    // A line cut short still ends as one.
    std::size_t length = Put(line, 0, capacity, m_line);
    line[length++] = '\n';
    return length;
}
