/*
 * Reads and writes whole files in binary mode, so that no line end is translated, and answers
 * small questions about files and open descriptors.
 */
#include "tests/support/TestFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out a write error that the stream's destructor would swallow.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode)
{
    WriteFile(path, bytes);
    if (::chmod(path.c_str(), mode) != 0)
        throw std::runtime_error("cannot change the mode of " + path);
}

bool FileExists(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

std::size_t OpenDescriptorCount()
{
    std::size_t count = 0;
    // The directory stream holds a descriptor of its own, which is counted too, so a count means
    // something only against another count from here.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("/proc/self/fd"), closedir);
    while (dirent* entry = readdir(dir.get()))
        if (entry->d_name[0] != '.')
            ++count;
    return count;
}
