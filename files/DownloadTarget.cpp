#include "files/DownloadTarget.h"

#include "files/FdIo.h"
#include "files/FileNames.h"
#include "files/StopSignals.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
constexpr size_t kBufferSize = 64 * 1024;
// Linux gives up after as many links in one lookup.
constexpr int kMaxLinks = 40;
constexpr char kTempSuffix[] = ".part-XXXXXX";

// --- paths ------------------------------------------------------------------------------------
// Everything up to and with the last '/': empty for a bare name.
std::string FolderPrefix(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadLink(const std::string& link, std::string& to)
{
    std::string buffer(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return false;
    to.assign(buffer.data(), static_cast<size_t>(length));
    return true;
}

// The path with its folder made absolute: a later change of the current folder (a file
// dialog may make one) must not move the target, nor the temporary the signal handler removes.
bool Absolute(const std::string& path, std::string& absolute)
{
    const std::string prefix = FolderPrefix(path);
    char folder[PATH_MAX];
    if (!::realpath(prefix.empty() ? "." : prefix.c_str(), folder))
        return false;
    absolute = folder;
    if (absolute != "/")
        absolute += '/';
    absolute += NameOf(path);
    return true;
}

// The file a rename must replace: the end of any chain of links, which need not exist yet.
// False when it exists and is not a regular file, its folder is missing, or either cannot be
// looked at.
bool ResolveFinal(std::string path, std::string& final)
{
    for (int links = 0; links <= kMaxLinks; ++links)
    {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0)
            return errno == ENOENT && Absolute(path, final);
        if (S_ISREG(status.st_mode))
            return Absolute(path, final);
        std::string to;
        if (!S_ISLNK(status.st_mode) || !ReadLink(path, to))
            return false;
        // A relative link is read from the folder it is in.
        path = to[0] == '/' ? to : FolderPrefix(path) + to;
    }
    return false;
}

// The temporary's name must still be a legal name when the target's is near the limit.
std::string TempPattern(const std::string& final)
{
    const size_t room = NAME_MAX - 1 - (sizeof kTempSuffix - 1);
    return FolderPrefix(final) + "." + NameOf(final).substr(0, room) + kTempSuffix;
}

// A file reached through a path but without a name of its own: an unnamed temporary's
// /proc/self/fd/N. It cannot be replaced by a rename, and no one else sees it.
bool IsUnnamedFile(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 0;
}

// The pattern's trailing "XXXXXX" filled in, as mkostemp fills it.
std::string FreshName(const std::string& pattern)
{
    static const char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned long> s_counter{0};
    unsigned char random[6];
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random))
    {
        // Early in boot: the clock and a count still differ from one attempt to the next.
        auto mix = static_cast<unsigned long long>(
                       std::chrono::steady_clock::now().time_since_epoch().count()) +
                   ++s_counter * 0x9E3779B97F4A7C15ull;
        for (unsigned char& byte : random)
        {
            byte = static_cast<unsigned char>(mix);
            mix >>= 8;
        }
    }
    std::string name = pattern;
    const size_t at = name.size() - sizeof random;
    for (size_t i = 0; i < sizeof random; ++i)
        name[at + i] = kLetters[random[i] % (sizeof kLetters - 1)];
    return name;
}

// Gives the unnamed file fd a fresh name after pattern; false when it cannot have one.
bool LinkUnderFreshName(int fd, const std::string& pattern, std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        name = FreshName(pattern);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    name.clear();
    return false;
}

// Read rather than set and reset: umask() would change it for every thread for a moment.
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "Umask:") == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Only root may give the file away; an owner who is in the file's group may still keep that.
bool TakeOwnerOf(int fd, const struct stat& old)
{
    return ::fchown(fd, old.st_uid, old.st_gid) == 0 ||
           ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

// What fopen would have given the file: an existing one's mode, owner and group, a new one
// 0666 less the umask.
bool TakeModeOf(int fd, const std::string& final)
{
    struct stat status;
    if (::stat(final.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return ::fchmod(fd, 0666 & ~CurrentUmask()) == 0;
    // Owner first: a change of owner clears the set-id bits. Where it is not permitted the
    // file stays ours, as when fopen writes into someone else's file it may write.
    TakeOwnerOf(fd, status);
    return ::fchmod(fd, status.st_mode & 07777) == 0;
}

// The rename is on disk only once its folder is; too late to fail by then, so best effort.
void SyncFolderOf(const std::string& path)
{
    const std::string prefix = FolderPrefix(path);
    const files::UniqueFd folder(
        ::open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder)
        ::fsync(folder.get());
}
} // namespace

DownloadTarget::~DownloadTarget()
{
    Discard();
}

bool DownloadTarget::Open(const wxString& path)
{
    return OpenBytes(PathBytes(path));
}

bool DownloadTarget::OpenBytes(const std::string& path)
{
    Discard();
    // A NUL inside would end the name early, at a different file.
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    if (IsUnnamedFile(path))
        return OpenInPlace(path);
    std::string final;
    if (!ResolveFinal(path, final))
        return false;
    // A file the user made read-only is not replaced, as writing it in place would not be.
    if (::access(final.c_str(), F_OK) == 0 && ::access(final.c_str(), W_OK) != 0)
        return false;
    // In the target's folder: the rename cannot cross file systems.
    TemporaryFile temp;
    if (!MakeTemporaryFile(FolderPrefix(final), TempPattern(final), m_how, temp))
        return false;
    m_fd = std::move(temp.fd);
    m_temp = temp.path;
    m_slot = temp.slot;
    m_final = final;
    m_buffer = std::make_unique<char[]>(kBufferSize);
    return true;
}

bool DownloadTarget::OpenInPlace(const std::string& path)
{
    m_fd.reset(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!m_fd)
        return false;
    m_inPlace = true;
    m_final = path;
    m_buffer = std::make_unique<char[]>(kBufferSize);
    return true;
}

bool DownloadTarget::Write(const char* data, size_t count)
{
    if (!m_fd || m_failed)
        return false;
    if (count == 0)
        return true;
    if (m_used + count > kBufferSize)
    {
        if (!Flush())
            return false;
        if (count >= kBufferSize)
        {
            m_failed = !files::WriteAll(m_fd.get(), data, count);
            return !m_failed;
        }
    }
    std::memcpy(m_buffer.get() + m_used, data, count);
    m_used += count;
    return true;
}

bool DownloadTarget::Flush()
{
    if (m_used > 0 && !files::WriteAll(m_fd.get(), m_buffer.get(), m_used))
        m_failed = true;
    m_used = 0;
    return !m_failed;
}

bool DownloadTarget::Commit()
{
    if (!m_fd)
        return false;
    if (m_inPlace)
    {
        if (m_failed || !Flush() || ::close(m_fd.release()) != 0)
        {
            Discard();
            return false;
        }
        Reset();
        return true;
    }
    // close() reports what a file system kept back until then (NFS, quotas).
    const bool whole = !m_failed && Flush() && ::fsync(m_fd.get()) == 0 &&
                       TakeModeOf(m_fd.get(), m_final) &&
                       (m_temp.empty() ? PutUnnamedInPlace()
                                       : ::close(m_fd.release()) == 0 &&
                                             ::rename(m_temp.c_str(), m_final.c_str()) == 0);
    if (!whole)
    {
        Discard();
        return false;
    }
    SyncFolderOf(m_final);
    Reset();
    return true;
}

bool DownloadTarget::PutUnnamedInPlace()
{
    {
        // Named and registered at once, so that a stop signal finds the name to remove.
        const StopSignalsHeld held;
        if (!LinkUnderFreshName(m_fd.get(), TempPattern(m_final), m_temp))
            return false;
        m_slot = RemoveOnStop(m_temp);
    }
    // A rename, never a removal first: an existing target is replaced at once.
    return ::close(m_fd.release()) == 0 && ::rename(m_temp.c_str(), m_final.c_str()) == 0;
}

void DownloadTarget::Discard()
{
    // Left empty, as it came: the bytes of a download that did not end are no one's.
    // A failed truncation leaves nothing better to do: the file is closed below either way.
    if (m_inPlace && m_fd && ::ftruncate(m_fd.get(), 0) != 0) {
    }
    m_fd.reset();
    // Removed before the handler lets go of it, so a signal in between finds nothing left over.
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    Reset();
}

void DownloadTarget::Reset()
{
    m_fd.reset();
    m_inPlace = false;
    ForgetOnStop(m_slot);
    m_slot = -1;
    m_final.clear();
    m_temp.clear();
    m_buffer.reset();
    m_used = 0;
    m_failed = false;
}
