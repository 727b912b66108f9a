/*
 * Keeps the device's memories, boot images and data files as plain files under one folder and
 * reads them back. Storage itself only builds paths, checks names and loads files; a boot image in
 * progress is held by IncomingImage, which goes through Begin, then Append for each piece, then
 * Complete, with Discard undoing whatever was not completed. Listing and finding data files both
 * load through LoadDataFile, so a file that cannot be split into records is refused by both.
 * Prepare has to run before anything is written, because opening a file here creates no folders.
 * Failures come back as false with a text in error, which the callees build from errno right after
 * the failing call.
 */
#include "devsim/Storage.h"

#include "devsim/Log.h"
#include "files/FdIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
std::string SystemError(const std::string& path)
{
    return path + ": " + std::strerror(errno);
}

// Truncates a file that is already there, so the caller has to check for one first.
bool WriteNewFile(const std::string& path, const std::string& content, std::string& error)
{
    AppendFile file;
    return file.Create(path, error) && file.Append(content, error);
}
} // namespace

bool ReadWholeFile(const std::string& path, std::string& content, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = SystemError(path);
        return false;
    }
    std::ostringstream bytes;
    // An empty file sets the fail bit of bytes, not of in, so it passes the check below and gives
    // empty content.
    bytes << in.rdbuf();
    if (in.bad())
    {
        error = path + ": read error";
        return false;
    }
    content = bytes.str();
    return true;
}

bool AppendFile::Create(const std::string& path, std::string& error)
{
    m_fd.Reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    // Kept even when the open failed; Append names the file by it in its errors.
    m_path = path;
    m_size = 0;
    if (!m_fd.Valid())
    {
        error = SystemError(path);
        return false;
    }
    return true;
}

bool AppendFile::Append(const std::string& bytes, std::string& error)
{
    if (!files::WriteAll(m_fd.Get(), bytes.data(), bytes.size()))
    {
        error = SystemError(m_path);
        return false;
    }
    // Counts only pieces written whole; a failed Append leaves the size as it was.
    m_size += bytes.size();
    return true;
}

bool Storage::Prepare(std::string& error) const
{
    if (!Enabled())
        return true;
    for (const std::string& folder : {m_dir, m_dir + "/boot", m_dir + "/data"})
    {
        std::error_code code;
        // A folder that is already there is no error, so the return value says nothing useful;
        // code and is_directory decide.
        fs::create_directories(folder, code);
        if (code || !fs::is_directory(folder))
        {
            error = folder + ": " + (code ? code.message() : std::string("not a folder"));
            return false;
        }
    }
    return true;
}

bool Storage::SafeName(const std::string& name, std::string& error)
{
    if (name.empty())
        error = "the name is empty";
    else if (name.find('/') != std::string::npos)
        error = "the name \"" + name + "\" holds '/'";
    else if (name == "." || name == "..")
        error = "the name \"" + name + "\" is not a file name";
    else
        return true;
    return false;
}

bool Storage::ReadEMemory(char digit, std::string& content, std::string& error) const
{
    // Cleared first, so that without storage or without the file the caller gets an empty memory
    // and not its old content.
    content.clear();
    if (!Enabled())
        return true;
    const std::string path = EMemoryPath(digit);
    std::error_code code;
    if (!fs::exists(path, code))
        return true;
    return ReadWholeFile(path, content, error);
}

// The process id keeps two devices on one folder from writing the same file. It lies in boot/
// beside the final name, so that the rename in Complete stays within one folder.
std::string Storage::BootImageTempPath() const
{
    return m_dir + "/boot/.part-" + std::to_string(::getpid());
}

bool IncomingImage::Begin(const Storage& storage, const std::string& name, std::string& error)
{
    // Must come before m_temp is set anew: Discard removes the file that m_temp names.
    Discard();
    m_size = 0;
    if (!storage.Enabled())
        return true;
    m_temp = storage.BootImageTempPath();
    m_path = storage.BootImagePath(name);
    m_fd.Reset(::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!m_fd.Valid())
    {
        error = SystemError(m_temp);
        // An empty m_temp means there is no temporary file, so Discard has nothing to remove.
        m_temp.clear();
        return false;
    }
    return true;
}

bool IncomingImage::Append(const char* data, std::size_t count, std::string& error)
{
    // Without storage m_fd is not valid and the bytes are only counted below.
    if (m_fd.Valid() && !files::WriteAll(m_fd.Get(), data, count))
    {
        error = SystemError(m_temp);
        return false;
    }
    m_size += count;
    return true;
}

bool IncomingImage::Complete(std::uint64_t size, std::string& error)
{
    // The size can only shrink: with 1024 bytes received, 1000 cuts the last 24, while 2000 leaves
    // all 1024 and adds no padding.
    if (size < m_size)
        m_size = size;
    if (m_temp.empty())
        return true;
    // A write error may show only at close, so its result counts too. Release gives the descriptor
    // up, so that Discard does not close it a second time.
    if (::ftruncate(m_fd.Get(), static_cast<off_t>(m_size)) != 0 || ::close(m_fd.Release()) != 0)
    {
        // Taken before Discard, whose own system calls may change errno.
        error = SystemError(m_temp);
        Discard();
        return false;
    }
    // Replaces an old image in one step, so a reader of that name finds either the old file or the
    // new one.
    if (::rename(m_temp.c_str(), m_path.c_str()) != 0)
    {
        error = SystemError(m_path);
        Discard();
        return false;
    }
    // The temporary name is gone now; cleared, it keeps the destructor from trying to remove it.
    m_temp.clear();
    return true;
}

void IncomingImage::Discard()
{
    m_fd.Reset();
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
}

bool Storage::LoadDataFile(const std::string& name, DataFileEntry& entry, std::string& error) const
{
    std::string bytes;
    if (!ReadWholeFile(DataPath(name), bytes, error))
        return false;
    entry.name = name;
    return SplitDataFile(bytes, entry.file, error);
}

std::vector<Storage::DataFileEntry> Storage::ListDataFiles(Log& log) const
{
    std::vector<DataFileEntry> entries;
    if (!Enabled())
        return entries;
    std::vector<std::string> names;
    std::error_code code;
    for (fs::directory_iterator it(m_dir + "/data", code), end; !code && it != end; it.increment(code))
    {
        const std::string name = it->path().filename().string();
        if ((name[0] == '.' && !m_listHidden) || !it->is_regular_file(code))
            continue;
        // Counted in bytes, not characters: "POM00001" has 8 and is listed, a name of 9 is not.
        if (name.size() > 8)
        {
            log.Warning("data file \"" + name + "\" not listed: a name has at most 8 bytes");
            continue;
        }
        names.push_back(name);
    }
    if (code)
        log.Error(m_dir + "/data: " + code.message());
    // A directory is read in no particular order; sorting by byte value makes the list the same
    // each time.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        DataFileEntry entry;
        std::string error;
        if (LoadDataFile(name, entry, error))
            entries.push_back(std::move(entry));
        else
            log.Error("data file \"" + name + "\" not listed: " + error);
    }
    return entries;
}

bool Storage::FindDataFile(const std::string& requested, DataFileEntry& entry,
                           std::string& error) const
{
    if (!SafeName(requested, error))
        return false;
    if (!Enabled())
    {
        error = "no data file \"" + requested + "\" (no storage folder)";
        return false;
    }
    std::error_code code;
    std::string name = requested;
    // The exact name comes first, so a real NAME.txt wins over NAME.
    if (!fs::is_regular_file(DataPath(name), code))
    {
        // The PC asks for a listed name without a dot as NAME.txt.
        const std::string suffix = ".txt";
        // "POM001.txt" is cut to "POM001"; "A.B.txt" is not cut, because "A.B" has a dot, nor is
        // ".txt", which would leave nothing.
        const bool added = name.size() > suffix.size() &&
                           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                           name.substr(0, name.size() - suffix.size()).find('.') == std::string::npos;
        if (added)
            name.resize(name.size() - suffix.size());
        if (!added || !fs::is_regular_file(DataPath(name), code))
        {
            error = "no data file \"" + requested + "\"";
            return false;
        }
    }
    // The entry carries the name found on disk, without the added suffix.
    if (!LoadDataFile(name, entry, error))
    {
        error = "data file \"" + name + "\" not sent: " + error;
        return false;
    }
    return true;
}

bool Storage::FillDemo(Log& log, std::string& error) const
{
    auto put = [&](const std::string& path, const std::string& content) {
        std::error_code code;
        // Looks at a link itself, so even one that points nowhere counts as present and is not
        // written through.
        if (fs::exists(fs::symlink_status(path, code)))
            return true;
        if (!WriteNewFile(path, content, error))
            return false;
        log.Info("demo: wrote " + path);
        return true;
    };
    // Every byte value turns up, ETX and ETB included, as in real memory images.
    auto image = [](std::size_t size, unsigned seed) {
        std::string bytes(size, '\0');
        // 37 is odd, so any 256 bytes in a row hold all 256 values; with seed 11 the bytes begin
        // 11, 48, 85.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 37 + seed) & 0xFF);
        return bytes;
    };
    auto values = [](std::size_t count, double base) {
        std::vector<double> list;
        for (std::size_t i = 0; i < count; ++i)
            list.push_back(base + 5.0 * std::sin(static_cast<double>(i) / 3.0));
        return list;
    };
    // Stops at the first failure; files written before it stay, and a later run skips them. The
    // fourth memory and the last data file are the empty cases.
    return put(EMemoryPath('1'), image(300, 11)) && put(EMemoryPath('2'), image(1000, 5)) &&
           put(EMemoryPath('3'), image(4096, 200)) && put(EMemoryPath('4'), std::string()) &&
           put(DataPath("POM001"), MakeDemoDataFile("POM001", values(3, 12.0))) &&
           put(DataPath("POM002"), MakeDemoDataFile("POM002", values(20, 20.0))) &&
           put(DataPath("SERIA3"), MakeDemoDataFile("SERIA3", values(100, 50.0))) &&
           put(DataPath("PUSTY"), MakeDemoDataFile("PUSTY", {}));
}
