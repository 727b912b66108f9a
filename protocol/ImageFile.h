#pragma once

#include "protocol/LongProtocol.h"

#include "link/ctb/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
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

    // False when the path cannot be opened for reading or names no regular file: a folder, a
    // FIFO or a device has no length to send, nor one to check at the end.
    bool Open(const wxString& path)
    {
        const wxCharBuffer name = path.mb_str(wxConvFile);
        // An empty, unconvertible or zero-holding name would open some other file, or none.
        if (!name.data() || name.length() == 0 || std::strlen(name.data()) != name.length())
            return false;
        // Without blocking: a FIFO with no writer would hold the open for good.
        ctb::UniqueFd fd(::open(name.data(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat status;
        if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
            return false;
        m_file.reset(::fdopen(fd.get(), "rb"));
        if (!m_file)
            return false;
        fd.release();
        m_length = static_cast<std::uint64_t>(status.st_size);
        m_modified = status.st_mtim;
        m_read = 0;
        return true;
    }

    // The length noted at opening.
    std::uint64_t Length() const { return m_length; }

    // True when the file is not as it was at opening: another length, another modification time,
    // or sent bytes other than its length. What went out is then no image the user chose.
    bool Changed(std::uint64_t sent) const
    {
        struct stat status;
        if (sent != m_length || ::fstat(::fileno(m_file.get()), &status) != 0)
            return true;
        return static_cast<std::uint64_t>(status.st_size) != m_length ||
               status.st_mtim.tv_sec != m_modified.tv_sec ||
               status.st_mtim.tv_nsec != m_modified.tv_nsec;
    }

    // Reads up to count bytes, never past the length noted at opening (a file that grows does not
    // hold the upload); fewer only at that end, the end of the file, or on a read error.
    size_t Read(char* data, size_t count)
    {
        const std::uint64_t left = m_length - std::min(m_read, m_length);
        const size_t wanted = static_cast<size_t>(std::min<std::uint64_t>(count, left));
        const size_t got = std::fread(data, 1, wanted, m_file.get());
        m_read += got;
        return got;
    }

    bool Failed() const { return std::ferror(m_file.get()) != 0; }

    bool Rewind()
    {
        m_read = 0;
        return std::fseek(m_file.get(), 0, SEEK_SET) == 0;
    }

    // Where reading has got to, in bytes from the start.
    std::uint64_t Position() const
    {
        const long at = std::ftell(m_file.get());
        return at < 0 ? 0 : static_cast<std::uint64_t>(at);
    }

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
    std::uint64_t m_read = 0; // by Read
    timespec m_modified{};
};
