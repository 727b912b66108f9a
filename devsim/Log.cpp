/*
 * Stamps messages with the seconds since the Log was constructed and sends them to stderr and,
 * once a file is open, to that file; two helpers turn raw bytes into message text.
 */
#include "devsim/Log.h"

#include <cerrno>
#include <cstring>

Log::Log() : m_start(std::chrono::steady_clock::now()) {}

bool Log::OpenFile(const std::string& path, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
    {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Closes a file opened earlier; a failed open returns before this and leaves that one in use.
    m_file.reset(file);
    return true;
}

void Log::Write(const char* level, const std::string& text)
{
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    std::fprintf(stderr, "mirolan-devsim [%9.3f] %s: %s\n", seconds, level, text.c_str());
    if (m_file)
    {
        // Flushed at once: tests and users read the file while the device runs.
        std::fprintf(m_file.get(), "[%9.3f] %s: %s\n", seconds, level, text.c_str());
        std::fflush(m_file.get());
    }
}

std::string DescribeByte(unsigned char byte)
{
    char text[16];
    if (byte >= 0x20 && byte < 0x7F)
        std::snprintf(text, sizeof text, "0x%02X '%c'", byte, byte);
    else
        std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

std::string HexDump(const std::string& bytes, std::size_t limit)
{
    std::string text;
    char hex[4];
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i)
    {
        std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", static_cast<unsigned char>(bytes[i]));
        text += hex;
    }
    // The count is the whole size: 60 bytes at limit 48 show 48 and then "... (60 bytes)".
    if (bytes.size() > limit)
        text += " ... (" + std::to_string(bytes.size()) + " bytes)";
    return text;
}
