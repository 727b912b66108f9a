#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

// Messages go to stderr and, when asked for, to a log file as well.
class Log
{
public:
    Log();
    // Also writes every message to path (created or truncated). Returns false when it cannot.
    bool OpenFile(const std::string& path, std::string& error);
    void SetVerbose(bool verbose) { m_verbose = verbose; }
    bool Verbose() const { return m_verbose; }

    void Error(const std::string& text) { Write("error", text); }
    void Warning(const std::string& text) { Write("warning", text); }
    void Info(const std::string& text) { Write("info", text); }
    // Byte traffic, only with --verbose.
    void Traffic(const std::string& text)
    {
        if (m_verbose)
            Write("traffic", text);
    }

private:
    struct FileCloser
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    void Write(const char* level, const std::string& text);

    std::chrono::steady_clock::time_point m_start;
    std::unique_ptr<std::FILE, FileCloser> m_file;
    bool m_verbose = false;
};

// "0x41 'A'" for one byte, for messages.
std::string DescribeByte(unsigned char byte);
// Up to limit bytes as hex, for traffic lines.
std::string HexDump(const std::string& bytes, std::size_t limit = 48);
