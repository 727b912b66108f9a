#pragma once

#include "devsim/DataFile.h"
#include "devsim/UniqueFd.h"

#include <cstdint>
#include <string>
#include <vector>

class Log;

// A file that grows piece by piece, each piece written through before the device replies, so
// that the PC never sees an acknowledgement for bytes that are not on disk.
class AppendFile
{
public:
    // Creates or truncates path.
    bool Create(const std::string& path, std::string& error);
    bool Append(const std::string& bytes, std::string& error);
    bool IsOpen() const { return m_fd.Valid(); }
    void Close() { m_fd.Reset(); }
    std::uint64_t Size() const { return m_size; }
    const std::string& Path() const { return m_path; }

private:
    UniqueFd m_fd;
    std::string m_path;
    std::uint64_t m_size = 0;
};

class Storage;

// A boot image as it comes in: written block by block under a temporary name in boot/, and put in
// place under its own name only once complete, so that the device's memory stays flat however
// large the image, and a transfer that fails leaves the old file as it was. Without storage the
// bytes are only counted.
class IncomingImage
{
public:
    IncomingImage() = default;
    ~IncomingImage() { Discard(); }
    IncomingImage(const IncomingImage&) = delete;
    IncomingImage& operator=(const IncomingImage&) = delete;

    // Starts an image for name (a SafeName); one that was begun and not completed is dropped.
    bool Begin(const Storage& storage, const std::string& name, std::string& error);
    bool Append(const char* data, std::size_t count, std::string& error);
    // Cuts the image to size bytes when it is longer, and puts it in place.
    bool Complete(std::uint64_t size, std::string& error);
    // Drops what came so far; the file under the image's name is left as it was.
    void Discard();
    std::uint64_t Size() const { return m_size; }

private:
    UniqueFd m_fd;
    std::string m_temp, m_path;
    std::uint64_t m_size = 0;
};

// The device's storage folder. Layout and formats are described in --help.
class Storage
{
public:
    // An empty dir means no storage: nothing is kept. listHidden: data files whose names begin
    // with '.' are listed too.
    explicit Storage(std::string dir, bool listHidden = false)
        : m_dir(std::move(dir)), m_listHidden(listHidden)
    {
    }

    // Creates the folder and its sub-folders when missing.
    bool Prepare(std::string& error) const;
    bool Enabled() const { return !m_dir.empty(); }

    std::string EMemoryPath(char digit) const { return m_dir + "/E" + digit + ".bin"; }
    std::string LineImagePath() const { return m_dir + "/lines.hex"; }
    std::string BootImagePath(const std::string& name) const { return m_dir + "/boot/" + name; }
    std::string DataPath(const std::string& name) const { return m_dir + "/data/" + name; }

    // A name from the PC that may become a file name in a sub-folder: not empty, no '/', not
    // "." or "..".
    static bool SafeName(const std::string& name, std::string& error);

    // A missing file is an empty memory.
    bool ReadEMemory(char digit, std::string& content, std::string& error) const;
    // Where a boot image is written while it comes in (see IncomingImage). The temporary name may
    // be one byte too long where the name itself fits.
    std::string BootImageTempPath() const;

    struct DataFileEntry
    {
        std::string name;
        DataFileRecords file;
    };
    // The data files that can be served, in name order; the others are logged and left out.
    std::vector<DataFileEntry> ListDataFiles(Log& log) const;
    // The file the PC asks for: NAME, or the listed NAME that the PC asks for as NAME.txt.
    bool FindDataFile(const std::string& requested, DataFileEntry& entry, std::string& error) const;

    // Writes the demo files that do not exist yet.
    bool FillDemo(Log& log, std::string& error) const;

private:
    bool LoadDataFile(const std::string& name, DataFileEntry& entry, std::string& error) const;

    std::string m_dir;
    bool m_listHidden;
};

bool ReadWholeFile(const std::string& path, std::string& content, std::string& error);
