#pragma once

#include "protocol/LongProtocol.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

// The memory image of an upload: opened read-only, read as it is sent, closed with the object.
class CLongProtocol::ImageFile
{
public:
    enum class Line
    {
        Full, // a line ending with CR LF
        End,  // end of the file; nothing but blanks, line ends or 0x1A were left
        Bad   // a line too long, something else after the last CR LF, or a read error
    };

    // False when the path cannot be opened for reading or names a folder.
    bool Open(const wxString& path)
    {
        const wxCharBuffer name = path.mb_str(wxConvFile);
        // An empty, unconvertible or zero-holding name would open some other file, or none.
        if (!name.data() || name.length() == 0 || std::strlen(name.data()) != name.length())
            return false;
        m_file.reset(std::fopen(name.data(), "rbe"));
        struct stat status;
        if (!m_file || fstat(fileno(m_file.get()), &status) != 0 || S_ISDIR(status.st_mode))
        {
            m_file.reset();
            return false;
        }
        m_length = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
        return true;
    }

    // The length noted at opening.
    std::uint64_t Length() const { return m_length; }

    // Reads up to count bytes; fewer only at the end of the file or on a read error.
    size_t Read(char* data, size_t count) { return std::fread(data, 1, count, m_file.get()); }

    bool Failed() const { return std::ferror(m_file.get()) != 0; }

    bool Rewind() { return std::fseek(m_file.get(), 0, SEEK_SET) == 0; }

    // Takes the next line, CR LF included, into line; a line may hold at most capacity bytes, and
    // no more than that is ever stored.
    Line NextLine(std::vector<char>& line, size_t capacity)
    {
        line.clear();
        size_t length = 0;
        bool fillerOnly = true;
        char previous = '\0';
        for (int c; (c = std::getc(m_file.get())) != EOF;)
        {
            const char byte = static_cast<char>(c);
            ++length;
            if (length <= capacity)
                line.push_back(byte);
            fillerOnly = fillerOnly && IsFiller(byte);
            if (previous == CR && byte == LF)
                return length <= capacity ? Line::Full : Line::Bad;
            // Trailing blanks of any length are allowed; anything else this long is not a line.
            if (length > capacity && !fillerOnly)
                return Line::Bad;
            previous = byte;
        }
        if (Failed())
            return Line::Bad;
        return fillerOnly ? Line::End : Line::Bad;
    }

private:
    static bool IsFiller(char byte)
    {
        return byte == ' ' || byte == '\t' || byte == CR || byte == LF || byte == 0x1A;
    }

    struct Closer
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> m_file;
    std::uint64_t m_length = 0;
};
