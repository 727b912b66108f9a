// The download's target file: replaced only by a committed download, never left half-written.
#include "files/DownloadTarget.h"
#include "files/StopSignals.h"
#include "files/UniqueFd.h"
#include "tests/support/ChildWait.h"
#include "tests/support/Images.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The length is passed because the text has a NUL inside, where a plain conversion would stop.
// With the byte FE, which is not valid UTF-8, it shows whether old content is kept as bytes and
// not as text.
const std::string kOld = std::string("old\0content\xfe\n", 14);

// The temporary without a name (where the file system allows it), and the named one that is
// otherwise the fallback: both must keep every promise.
const TemporaryName kBothKinds[] = {TemporaryName::NoneWherePossible, TemporaryName::Named};

std::string KindName(TemporaryName how)
{
    return how == TemporaryName::Named ? "named temporary" : "unnamed temporary";
}

// Uses lstat, so a dangling link counts as existing: a link left behind by mistake is noticed too.
bool Exists(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// Follows links and drops the file type bits; 0 stands for a file that is missing.
mode_t ModeOf(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Tells a file left alone from one replaced by a copy with the same bytes, since a rename brings
// in another inode. Gives 0 when the file is missing.
ino_t InodeOf(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// readlink adds no terminator, so the string is built from the length it returns. The result is
// empty when path is not a link.
std::string LinkText(const std::string& path)
{
    char text[4096];
    const ssize_t length = ::readlink(path.c_str(), text, sizeof text);
    return length < 0 ? std::string() : std::string(text, static_cast<size_t>(length));
}

// Temporaries anywhere under folder.
std::vector<std::string> TemporariesUnder(const std::string& folder)
{
    // Goes by the ".part-" in the name, so a temporary without a name is not found here, and a
    // test file must not have that text in its own name.
    std::vector<std::string> parts;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().find(".part-") != std::string::npos)
            parts.push_back(entry.path().string());
    return parts;
}

// One level only, hidden names included. As a set it can be compared whole, whatever order the
// folder is read in.
std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Sets the umask for a scope and puts the old one back, also when a failed ASSERT leaves the test
// early. The umask belongs to the whole process, so it would otherwise reach the tests that
// follow. Copying is off because a copy would restore it a second time.
class Umask
{
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_old;
};

// Runs body in a child process that ends with body's result; gives the status as waitpid does,
// or -1 when the child did not end in time.
int InChild(const std::function<int()>& body)
{
    // The lambdas report through return codes, since a failed gtest check in the child would not
    // reach the parent. The locals of body are destroyed before _exit runs, so a target still open
    // there is discarded as usual; _exit then skips the exit handlers and stream buffers inherited
    // from the test process.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    // With glibc's macros -1 reads as neither exited nor signalled, so the ASSERT after each call
    // stops the test.
    if (pid < 0)
        return -1;
    // Through syscall: Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage.
    const files::UniqueFd pidFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    int raw = 0;
    // Without a pidfd only the test's own time-out limits the wait.
    if (!pidFd)
        return ::waitpid(pid, &raw, 0) == pid ? raw : -1;
    if (WaitForChildRaw(pid, pidFd.get(), 10000, raw))
        return raw;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &raw, 0);
    // The child has been killed and reaped by now. Its real status would say SIGKILL, which
    // KilledProcessLeavesNothingBehind would take for the expected end, so -1 is given in its
    // place.
    return -1;
}

class DownloadTargetTest : public ::testing::Test
{
protected:
    // Run from an empty folder of their own: a path wrongly taken as relative to the current
    // folder shows up there, not in the source tree.
    DownloadTargetTest() : m_oldCwd(fs::current_path()) { fs::current_path(m_cwd.Path()); }
    // Looks at the empty folder first, then leaves it: m_cwd is destroyed after this body, and the
    // process should not be standing in its folder by then. The check uses the stored path, so it
    // also holds for a test that changed the current folder itself.
    ~DownloadTargetTest() override
    {
        EXPECT_TRUE(fs::is_empty(m_cwd.Path()));
        fs::current_path(m_oldCwd);
    }

    std::string At(const std::string& name) const { return dir.Path() + "/" + name; }
    void MakeFolder(const std::string& name) const { fs::create_directories(At(name)); }

    TempDir dir;

private:
    TempDir m_cwd;
    fs::path m_oldCwd;
};

// --- content and mode of a committed download ---------------------------------------------

TEST_F(DownloadTargetTest, CommittedContentIsExactlyWhatWasWritten)
{
    // Pieces around the 64 KiB buffer: small records, a piece filling it exactly, pieces larger.
    const std::vector<std::vector<size_t>> cases = {
        {},
        {12},
        std::vector<size_t>(12000, 12),
        {65536},
        {65535, 1, 65536},
        {100, 200000, 12, 12},
        {65536 * 3 + 5},
    };
    // The first case commits without a write and must give an empty file. In case 4, 65535 and 1
    // end exactly at the buffer's limit before a piece of the buffer's own size follows.
    for (size_t c = 0; c < cases.size(); ++c)
    {
        SCOPED_TRACE("case " + std::to_string(c));
        const std::string path = At("out" + std::to_string(c) + ".bin");
        std::string expected;
        DownloadTarget target;
        ASSERT_TRUE(target.Open(path));
        for (size_t size : cases[c])
        {
            // The seed is the offset reached so far, which ties each piece to its place; pieces
            // that were swapped or written twice should not go unnoticed.
            const std::string piece = SeededPattern(size, static_cast<unsigned>(expected.size()));
            ASSERT_TRUE(target.Write(piece.data(), piece.size()));
            expected += piece;
        }
        // The name must not appear before the commit, however much has been written.
        EXPECT_FALSE(Exists(path));
        ASSERT_TRUE(target.Commit());
        EXPECT_FALSE(target.IsOpen());
        EXPECT_EQ(ReadFile(path), expected);
    }
    EXPECT_TRUE(TemporariesUnder(dir.Path()).empty());
}

TEST_F(DownloadTargetTest, TemporaryIsPrivateAndHiddenNextToTheTarget)
{
    MakeFolder("sub");
    const std::string path = At("sub/out.bin");
    DownloadTarget target(TemporaryName::Named);
    ASSERT_TRUE(target.Open(path));
    const std::vector<std::string> parts = TemporariesUnder(dir.Path());
    ASSERT_EQ(parts.size(), 1u);
    // Compares the files and not the spelling, as TempPath may name the same file by another path.
    EXPECT_TRUE(fs::equivalent(parts[0], target.TempPath()));
    const std::string name = fs::path(parts[0]).filename().string();
    // The dot, "out.bin" and ".part-" make 14 characters; six more follow, which gives the 20
    // checked next.
    EXPECT_EQ(name.substr(0, 14), ".out.bin.part-") << name;
    EXPECT_EQ(name.size(), 20u) << name;
    EXPECT_EQ(fs::path(parts[0]).parent_path(), fs::path(At("sub")));
    // Nobody else may read the content while it is incomplete, whatever mode the finished file
    // gets.
    EXPECT_EQ(ModeOf(parts[0]), 0600u);
}

TEST_F(DownloadTargetTest, NewFileGetsTheModeFopenWouldGive)
{
    // Each mode is 0666 without the umask's bits. The last case, 0277, leaves 0400, a file that
    // even its owner cannot open for writing, and the download must still fill it.
    const struct
    {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}, {0, 0666}, {0277, 0400}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("umask " + std::to_string(c.umask));
        // Lives until the end of the round, so the same umask holds for Open and for Commit.
        const Umask umask(c.umask);
        const std::string path = At("new" + std::to_string(c.umask) + ".bin");
        DownloadTarget target;
        ASSERT_TRUE(target.Open(path));
        ASSERT_TRUE(target.Write("new", 3));
        ASSERT_TRUE(target.Commit());
        EXPECT_EQ(ReadFile(path), "new");
        EXPECT_EQ(ModeOf(path), c.mode);
    }
}

TEST_F(DownloadTargetTest, ExistingFileIsReplacedAndKeepsItsMode)
{
    // A umask that would change every one of these modes: it must not apply.
    const Umask umask(077);
    for (mode_t mode : {0640, 0604, 0755, 0600})
    {
        // to_string prints decimal, so mode 0640 shows up as 416 here and in the file name.
        SCOPED_TRACE("mode " + std::to_string(mode));
        const std::string path = At("old" + std::to_string(mode) + ".bin");
        WriteFile(path, kOld, mode);
        const std::string content = Pattern(70000);
        DownloadTarget target;
        ASSERT_TRUE(target.Open(path));
        ASSERT_TRUE(target.Write(content.data(), content.size()));
        // 70000 bytes are more than the 64 KiB buffer holds, so part of them has already gone out;
        // the old file must not show any of it.
        EXPECT_EQ(ReadFile(path), kOld);
        ASSERT_TRUE(target.Commit());
        EXPECT_EQ(ReadFile(path), content);
        EXPECT_EQ(ModeOf(path), mode);
    }
    EXPECT_TRUE(TemporariesUnder(dir.Path()).empty());
}

TEST_F(DownloadTargetTest, ExistingFileKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another owner";
    const std::string path = At("owned.bin");
    WriteFile(path, kOld, 0640);
    // Two different numbers, so that an owner and group mixed up would show. No accounts with
    // these ids are needed.
    ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    DownloadTarget target;
    ASSERT_TRUE(target.Open(path));
    ASSERT_TRUE(target.Write("new", 3));
    ASSERT_TRUE(target.Commit());
    struct stat status;
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 4322u);
    // A file's mode and its owner are set by separate calls, so the mode is checked again for a
    // file whose owner had to be carried over.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// A file dialog may change the current folder while the download runs.
TEST_F(DownloadTargetTest, RelativePathIsTheOneMeantAtOpen)
{
    // Both folders get a sub, so a path resolved again at the commit would succeed in the wrong
    // place and be seen there, not just fail.
    MakeFolder("a/sub");
    MakeFolder("b/sub");
    fs::current_path(At("a"));
    DownloadTarget target;
    ASSERT_TRUE(target.Open("sub/out.bin"));
    ASSERT_TRUE(target.Write("new", 3));
    fs::current_path(At("b"));
    ASSERT_TRUE(target.Commit());
    EXPECT_EQ(ReadFile(At("a/sub/out.bin")), "new");
    EXPECT_TRUE(fs::is_empty(At("b/sub")));
    EXPECT_TRUE(TemporariesUnder(dir.Path()).empty());
}

// NAME_MAX is 255: the temporary's longer name must still fit.
TEST_F(DownloadTargetTest, NameNearTheLengthLimit)
{
    // A leading dot, ".part-" and six characters would add 13 to the 250 and make 263, so the name
    // cannot simply be extended as it is for short ones.
    const std::string path = At(std::string(250, 'n'));
    DownloadTarget target;
    ASSERT_TRUE(target.Open(path));
    ASSERT_TRUE(target.Write("new", 3));
    ASSERT_TRUE(target.Commit());
    EXPECT_EQ(ReadFile(path), "new");
}

// --- symbolic links --------------------------------------------------------------------------

TEST_F(DownloadTargetTest, LinkStaysALinkToTheFileThatGetsTheContent)
{
    // "@" stands for the test's folder, for links that are absolute.
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // where, to what
        const char* final;
        bool exists;
    } cases[] = {
        {"relative, same folder", {{"link.bin", "real.bin"}}, "real.bin", true},
        {"relative, other folder", {{"link.bin", "sub/real.bin"}}, "sub/real.bin", true},
        {"absolute", {{"link.bin", "@/sub/real.bin"}}, "sub/real.bin", true},
        {"chain of two",
         {{"link.bin", "sub/hop.bin"}, {"sub/hop.bin", "../other/real.bin"}},
         "other/real.bin",
         true},
        {"dangling", {{"link.bin", "sub/new.bin"}}, "sub/new.bin", false},
        {"dangling chain", {{"link.bin", "@/sub/hop.bin"}, {"sub/hop.bin", "new.bin"}},
         "sub/new.bin", false},
    };
    for (const TemporaryName how : kBothKinds)
    for (const auto& c : cases)
    {
        SCOPED_TRACE(KindName(how) + ", " + c.what);
        // A new folder for each round, as the cases use the same link names again.
        TempDir root;
        const auto at = [&](const std::string& name) { return root.Path() + "/" + name; };
        fs::create_directories(at("sub"));
        fs::create_directories(at("other"));
        const std::string final = at(c.final);
        if (c.exists)
            WriteFile(final, kOld, 0640);
        for (const auto& [where, to] : c.links)
        {
            // "@/sub/real.bin" becomes the root's path followed by "/sub/real.bin"; other texts
            // are used as they stand. A relative text counts from the folder of the link itself,
            // so "../other/real.bin" in sub/hop.bin leads to other/real.bin. symlink does not need
            // its target to exist, so a chain can be made from its first link on.
            const std::string text = to[0] == '@' ? root.Path() + to.substr(1) : to;
            ASSERT_EQ(::symlink(text.c_str(), at(where).c_str()), 0);
        }
        const std::string link = at(c.links[0].first);
        const std::string linkText = LinkText(link);

        DownloadTarget target(how);
        ASSERT_TRUE(target.Open(link));
        // The rename must be inside the final file's folder; an unnamed temporary has no name
        // there until the commit.
        const std::vector<std::string> parts = TemporariesUnder(root.Path());
        // Taken between Open and Commit, the one time when a named temporary can be seen.
        ASSERT_EQ(parts.size(), how == TemporaryName::Named ? 1u : 0u);
        if (!parts.empty())
        {
            EXPECT_EQ(fs::path(parts[0]).parent_path(), fs::path(final).parent_path());
        }
        ASSERT_TRUE(target.Write("new", 3));
        ASSERT_TRUE(target.Commit());

        // A rename onto the link would leave a regular file in its place, and this text would then
        // be empty.
        EXPECT_EQ(LinkText(link), linkText);
        EXPECT_EQ(ReadFile(link), "new");
        EXPECT_EQ(ReadFile(final), "new");
        struct stat status;
        // lstat, so that a link put where the final file belongs would not pass for a regular
        // file.
        ASSERT_EQ(::lstat(final.c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        if (c.exists)
        {
            // A target that was missing has no mode to keep; what it gets depends on the umask, so
            // it is left out here.
            EXPECT_EQ(status.st_mode & 07777, 0640u);
        }
        EXPECT_TRUE(TemporariesUnder(root.Path()).empty());
    }
}

// --- nothing changes without a commit ---------------------------------------------------------

TEST_F(DownloadTargetTest, WithoutCommitTheTargetStaysAsItWas)
{
    enum How
    {
        Discard,
        DiscardTwice,
        Destructor,
        OpenedAgainElsewhere
    };
    const struct
    {
        const char* what;
        How how;
    } hows[] = {{"discard", Discard},
                {"discard twice", DiscardTwice},
                {"destructor", Destructor},
                {"opened again elsewhere", OpenedAgainElsewhere}};
    for (const TemporaryName kind : kBothKinds)
    for (const auto& how : hows)
        for (bool existing : {true, false})
        {
            SCOPED_TRACE(KindName(kind) + ", " + how.what +
                         (existing ? ", existing" : ", missing"));
            TempDir root;
            const std::string path = root.Path() + "/out.bin";
            if (existing)
                WriteFile(path, kOld, 0640);
            // 0 for a missing target; the value is used only when there was one.
            const ino_t inode = InodeOf(path);
            const std::string content = Pattern(100000);
            {
                // The inner block ends the target's life before the checks below, so that they see
                // the state after its destructor in every case.
                DownloadTarget target(kind);
                ASSERT_TRUE(target.Open(path));
                ASSERT_TRUE(target.Write(content.data(), content.size()));
                switch (how.how)
                {
                case Discard:
                    target.Discard();
                    EXPECT_FALSE(target.IsOpen());
                    break;
                case DiscardTwice:
                    target.Discard();
                    target.Discard();
                    break;
                // Nothing to do here: the end of the block discards the download.
                case Destructor:
                    break;
                case OpenedAgainElsewhere:
                    // A second Open has to drop the first download: one named temporary may
                    // remain, not two. The new one is not committed either, so it goes with the
                    // destructor and other.bin must not appear.
                    ASSERT_TRUE(target.Open(root.Path() + "/other.bin"));
                    EXPECT_EQ(TemporariesUnder(root.Path()).size(),
                              kind == TemporaryName::Named ? 1u : 0u);
                    break;
                }
                // After a Discard the target is closed and must refuse both calls. In the other
                // two cases it is still open, and a Commit would go through.
                if (how.how != Destructor && how.how != OpenedAgainElsewhere)
                {
                    EXPECT_FALSE(target.Commit());
                    EXPECT_FALSE(target.Write("x", 1));
                }
            }
            if (existing)
            {
                EXPECT_EQ(ReadFile(path), kOld);
                // Equal bytes alone would also fit a file that had been written anew; the same
                // inode shows that it was left in place.
                EXPECT_EQ(InodeOf(path), inode);
                EXPECT_EQ(ModeOf(path), 0640u);
            }
            else
            {
                EXPECT_FALSE(Exists(path));
            }
            EXPECT_TRUE(TemporariesUnder(root.Path()).empty());
        }
}

// Something else took the target's place meanwhile: the rename fails, and nothing is lost.
TEST_F(DownloadTargetTest, CommitFailsWhenTheTargetBecameAFolder)
{
    for (const TemporaryName how : kBothKinds)
    {
        SCOPED_TRACE(KindName(how));
        TempDir root;
        const std::string path = root.Path() + "/out.bin";
        DownloadTarget target(how);
        ASSERT_TRUE(target.Open(path));
        ASSERT_TRUE(target.Write("new", 3));
        // Made after Open, which would have refused a folder. rename cannot put a file over a
        // folder, and the file inside lets the test see that the folder was not cleared away.
        fs::create_directories(path);
        WriteFile(path + "/kept", kOld);
        EXPECT_FALSE(target.Commit());
        // A failed commit closes the target as well, so it cannot be tried again without a new
        // Open.
        EXPECT_FALSE(target.IsOpen());
        EXPECT_EQ(ReadFile(path + "/kept"), kOld);
        // The name the unnamed temporary got for the rename goes again.
        EXPECT_EQ(NamesIn(root.Path()), std::set<std::string>{"out.bin"});
    }
}

TEST_F(DownloadTargetTest, NothingToWriteOrCommitBeforeOpen)
{
    DownloadTarget target;
    EXPECT_FALSE(target.IsOpen());
    EXPECT_FALSE(target.Write("x", 1));
    EXPECT_FALSE(target.Commit());
    ASSERT_TRUE(target.Open(At("out.bin")));
    // A commit straight after Open is valid and leaves an empty file. The calls after it must fail
    // without touching that file.
    ASSERT_TRUE(target.Commit());
    EXPECT_FALSE(target.Write("x", 1));
    EXPECT_FALSE(target.Commit());
    EXPECT_EQ(ReadFile(At("out.bin")), "");
}

// --- what cannot be a target --------------------------------------------------------------------

TEST_F(DownloadTargetTest, OpenFailsAndCreatesNothing)
{
    MakeFolder("sub");
    WriteFile(At("file.bin"), kOld);
    // A plain open of a fifo for writing waits until there is a reader, so a target that did not
    // notice the type could hang here.
    ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("sub", At("folder-link").c_str()), 0);
    // Each link names the other, so following them has no end.
    ASSERT_EQ(::symlink("loop-b", At("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", At("loop-b").c_str()), 0);

    struct Case
    {
        const char* what;
        std::string path;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"missing folder", At("missing/out.bin")},
        {"a folder", At("sub")},
        {"a folder with a slash", At("sub/")},
        {"a missing name with a slash", At("new/")},
        {"a file as a folder", At("file.bin/out.bin")},
        {"a link to a folder", At("folder-link")},
        {"a loop of links", At("loop-a")},
        {"a fifo", At("fifo")},
        {"a folder that cannot be written into", "/proc/mirolan-out.bin"},
    };
    // A device of our own: a fault here must not replace the system's /dev/null.
    if (::mknod(At("device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        cases.push_back({"a device", At("device")});
    // Taken after the whole setup, the device node included. mknod usually needs root; where it
    // fails, that case is left out.
    const std::set<std::string> before = NamesIn(dir.Path());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DownloadTarget target;
        // Goes through wxConvFile, as a path typed by a user would, and not through OpenBytes.
        EXPECT_FALSE(target.Open(wxString(c.path.c_str(), wxConvFile)));
        EXPECT_FALSE(target.IsOpen());
        EXPECT_FALSE(target.Write("x", 1));
        EXPECT_FALSE(target.Commit());
        EXPECT_EQ(NamesIn(dir.Path()), before);
        // NamesIn looks at one level only, so a temporary left inside sub needs a check of its
        // own.
        EXPECT_TRUE(fs::is_empty(At("sub")));
    }
    EXPECT_EQ(ReadFile(At("file.bin")), kOld);
    EXPECT_FALSE(Exists("/proc/mirolan-out.bin"));
}

TEST_F(DownloadTargetTest, FolderWithoutWritePermission)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    MakeFolder("locked");
    // 0555 still lets the folder be entered and listed but not given a new name, so Open has to
    // fail and not wait for the commit to find out.
    ASSERT_EQ(::chmod(At("locked").c_str(), 0555), 0);
    DownloadTarget target;
    EXPECT_FALSE(target.Open(At("locked/out.bin")));
    ::chmod(At("locked").c_str(), 0755);
    EXPECT_TRUE(fs::is_empty(At("locked")));
}

TEST_F(DownloadTargetTest, ReadOnlyTargetIsNotReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes any file";
    WriteFile(At("kept.bin"), kOld);
    // A rename needs write permission on the folder, not on the file it replaces. It would succeed
    // here, so Open itself must respect the mode of the file.
    ASSERT_EQ(::chmod(At("kept.bin").c_str(), 0444), 0);
    DownloadTarget target;
    EXPECT_FALSE(target.Open(At("kept.bin")));
    EXPECT_EQ(ReadFile(At("kept.bin")), kOld);
    EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"kept.bin"});
}

// A NUL inside the name would otherwise cut it short and name another file.
TEST_F(DownloadTargetTest, NameWithANulInsideIsRefused)
{
    wxString name = wxString::FromUTF8(At("out").c_str());
    name.append(1, wxUniChar(0));
    name += ".bin";
    // The 5 are the NUL and ".bin". This makes sure that the NUL survives the conversion; without
    // it the test would only try an ordinary name.
    ASSERT_EQ(name.mb_str(wxConvFile).length(), At("out").size() + 5);
    DownloadTarget target;
    EXPECT_FALSE(target.Open(name));
    // Neither "out", the name cut at the NUL, nor a temporary for it may be there.
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// --- file names as bytes --------------------------------------------------------------------

TEST_F(DownloadTargetTest, NameIsCreatedUnderExactlyItsBytes)
{
    const struct
    {
        const char* what;
        std::string name;
        bool bytes; // given as bytes (OpenBytes), else as text through wxConvFile
    } cases[] = {
        {"UTF-8 as text", "caf\xc3\xa9 \xe2\x82\xac.bin", false},
        {"UTF-8 as bytes", "caf\xc3\xa9 \xe2\x82\xac.bin", true},
        {"not UTF-8 as bytes", "out\xfe.bin", true},
        // As every program sets wxConvFile up: such a name survives the trip through text.
        {"not UTF-8 as text", "out\xfe.bin", false},
        {"Latin-2 as bytes", "pomiar \xb3\xf3\xbf.txt", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir root;
        const std::string path = root.Path() + "/" + c.name;
        DownloadTarget target;
        // Both ways must end at the same bytes: OpenBytes takes them directly, Open gets them back
        // from the text through wxConvFile.
        ASSERT_TRUE(c.bytes ? target.OpenBytes(path)
                            : target.Open(wxString(path.c_str(), wxConvFile)));
        ASSERT_TRUE(target.Write("new", 3));
        ASSERT_TRUE(target.Commit());
        // Compares the whole listing, so a second file under a converted name would show as well.
        EXPECT_EQ(NamesIn(root.Path()), std::set<std::string>{c.name});
        EXPECT_EQ(ReadFile(path), "new");
    }
}

// --- failed writes --------------------------------------------------------------------------

// A file size limit makes writes fail as a full disk would; in a child, whose limit goes with it.
TEST_F(DownloadTargetTest, FailedWriteLeavesTheTargetAsItWas)
{
    const struct
    {
        const char* what;
        size_t pieces, size;
        bool writeFails; // else only Commit sees it, when the buffer goes out
    } cases[] = {
        {"large write", 1, 100000, true},
        {"records beyond the buffer", 10000, 12, true},
        {"records within the buffer", 1000, 12, false},
    };
    // The limit below is 4096 bytes and the buffer 64 KiB. 10000 records of 12 bytes make 120000,
    // so the buffer goes out during the writes and one of them fails. 1000 records make 12000,
    // which stay in the buffer, so the failure comes with Commit.
    for (const auto& c : cases)
        for (bool existing : {true, false})
        {
            SCOPED_TRACE(std::string(c.what) + (existing ? ", existing" : ", missing"));
            TempDir root;
            const std::string path = root.Path() + "/out.bin";
            if (existing)
                WriteFile(path, kOld, 0640);
            const int status = InChild([&] {
                ::signal(SIGXFSZ, SIG_IGN);
                // With SIGXFSZ ignored, a write past the limit returns an error; otherwise the
                // signal would end the child before the target could react.
                rlimit limit;
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = 4096;
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return 10;
                DownloadTarget target;
                if (!target.OpenBytes(path))
                    return 11;
                const std::string piece = Pattern(c.size);
                bool wrote = true;
                for (size_t i = 0; i < c.pieces && wrote; ++i)
                    wrote = target.Write(piece.data(), piece.size());
                // Called even after a failed write: the commit must then refuse and not put a
                // shortened file in place.
                const bool committed = target.Commit();
                // Bit 0 says that the writes succeeded, bit 1 that the commit did. The expected
                // results are 0 when a write fails and 1 when only the commit does; 2 or 3 would
                // mean a broken download was committed, and 10 and 11 are failures of the setup.
                return (wrote ? 1 : 0) | (committed ? 2 : 0);
            });
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), c.writeFails ? 0 : 1);
            if (existing)
            {
                EXPECT_EQ(ReadFile(path), kOld);
            }
            else
            {
                EXPECT_FALSE(Exists(path));
            }
            EXPECT_TRUE(TemporariesUnder(root.Path()).empty());
        }
}

// --- signals --------------------------------------------------------------------------------

TEST_F(DownloadTargetTest, StopSignalRemovesTemporariesAndEndsTheProcess)
{
    for (const TemporaryName how : kBothKinds)
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(KindName(how) + ", " + strsignal(signal));
        TempDir root;
        const std::string existing = root.Path() + "/old.bin";
        const std::string missing = root.Path() + "/new.bin";
        WriteFile(existing, kOld);
        const int status = InChild([&] {
            // Called in the child, so the handlers do not stay in the test process.
            HandleStopSignals();
            // Two at once, so the handler has to clean up after both and not just the latest. One
            // replaces a file and the other would create one.
            DownloadTarget first(how), second(how);
            if (!first.OpenBytes(existing) || !second.OpenBytes(missing))
                return 10;
            const std::string content = Pattern(100000);
            first.Write(content.data(), content.size());
            second.Write(content.data(), content.size());
            ::raise(signal);
            // Reached only if the signal did not end the process; the parent then sees a normal
            // exit and fails.
            return 0;
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        // The process has to end by the same signal, not with an exit code, so that its parent can
        // tell why it stopped.
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(ReadFile(existing), kOld);
        EXPECT_FALSE(Exists(missing));
        EXPECT_TRUE(TemporariesUnder(root.Path()).empty());
    }
}

// The handler knows only a few targets at a time: each finished one must free its place.
TEST_F(DownloadTargetTest, FinishedTargetsLeaveRoomForTheSignalHandler)
{
    const int status = InChild([&] {
        HandleStopSignals();
        // Even rounds commit and odd ones are discarded by the destructor, so both ways of
        // finishing have to free the place. i % 4 uses four names again and again; out0 and out2
        // are committed, out1 and out3 are not.
        for (int i = 0; i < 40; ++i)
        {
            DownloadTarget target(TemporaryName::Named);
            if (!target.OpenBytes(At("out" + std::to_string(i % 4) + ".bin")))
                return 10;
            if (i % 2 == 0 && !target.Commit())
                return 11;
        }
        // If the places had run out, this target would be unknown to the handler and its named
        // temporary would stay behind.
        DownloadTarget last(TemporaryName::Named);
        if (!last.OpenBytes(At("last.bin")))
            return 12;
        ::raise(SIGTERM);
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(TemporariesUnder(dir.Path()).empty());
    EXPECT_FALSE(Exists(At("last.bin")));
}

// Started under nohup, the tool must not be ended by the hang-up it was meant to survive.
TEST_F(DownloadTargetTest, IgnoredSignalStaysIgnored)
{
    const std::string path = At("out.bin");
    const int status = InChild([&] {
        ::signal(SIGHUP, SIG_IGN);
        // Comes after SIGHUP was set to be ignored, the state in which nohup starts a program.
        // Installing a handler regardless would undo it.
        HandleStopSignals();
        DownloadTarget target;
        if (!target.OpenBytes(path) || !target.Write("new", 3))
            return 10;
        ::raise(SIGHUP);
        // raise has returned, so the download is still open and can be completed.
        return target.Commit() ? 0 : 11;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(path), "new");
}
// --- nothing left however the process ends ---------------------------------------------------

// While the download runs its temporary has no name: nothing in the folder shows it, and nothing
// can be left there.
TEST_F(DownloadTargetTest, UnnamedTemporaryHasNoNameUntilItIsInPlace)
{
    WriteFile(At("old.bin"), kOld, 0640);
    const std::set<std::string> before = NamesIn(dir.Path());
    DownloadTarget first, second;
    ASSERT_TRUE(first.Open(At("old.bin")));
    ASSERT_TRUE(second.Open(At("new.bin")));
    ASSERT_TRUE(first.Write("one", 3));
    ASSERT_TRUE(second.Write("two", 3));
    // Both downloads are open and written to, yet the folder looks as it did before them.
    EXPECT_EQ(NamesIn(dir.Path()), before);
    // An empty path is how a target tells that its temporary has no name.
    EXPECT_TRUE(first.TempPath().empty());
    ASSERT_TRUE(first.Commit());
    ASSERT_TRUE(second.Commit());
    EXPECT_EQ(NamesIn(dir.Path()), (std::set<std::string>{"new.bin", "old.bin"}));
    EXPECT_EQ(ReadFile(At("old.bin")), "one");
    EXPECT_EQ(ModeOf(At("old.bin")), 0640u);
    EXPECT_EQ(ReadFile(At("new.bin")), "two");
}

// No handler runs for SIGKILL: only a file without a name is gone with the process.
TEST_F(DownloadTargetTest, KilledProcessLeavesNothingBehind)
{
    WriteFile(At("old.bin"), kOld);
    const int status = InChild([&] {
        HandleStopSignals();
        // Uses the default kind, the one without a name; a named temporary would outlive the kill.
        DownloadTarget first, second;
        if (!first.OpenBytes(At("old.bin")) || !second.OpenBytes(At("new.bin")))
            return 10;
        const std::string content = Pattern(100000);
        first.Write(content.data(), content.size());
        second.Write(content.data(), content.size());
        ::raise(SIGKILL);
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    // InChild gives -1 when it has to kill the child itself, so this SIGKILL is the one the child
    // raised.
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"old.bin"});
    EXPECT_EQ(ReadFile(At("old.bin")), kOld);
}

// A private file without a name, reached as /proc/self/fd/N (the command line's download bound
// for standard output): written where it is, from its start, and left empty without a commit.
TEST_F(DownloadTargetTest, UnnamedFileIsWrittenInPlace)
{
    for (bool commit : {true, false})
    {
        SCOPED_TRACE(commit ? "committed" : "discarded");
        // O_TMPFILE takes the folder, not a file name. Some file systems do not support it, and
        // the test is skipped there.
        const files::UniqueFd file(::open(dir.Path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (!file)
            GTEST_SKIP() << "no unnamed files here: " << std::strerror(errno);
        // Old bytes that must be gone in both cases: under the new content after a commit, and
        // from the emptied file without one.
        ASSERT_EQ(::write(file.get(), "stale and longer", 16), 16);
        const std::string path = "/proc/self/fd/" + std::to_string(file.get());
        const std::string content = Pattern(70000);
        {
            // The block ends before the file is read back, so that in the second round the
            // destructor has discarded the download.
            DownloadTarget target;
            ASSERT_TRUE(target.Open(wxString(path)));
            ASSERT_TRUE(target.Write(content.data(), content.size()));
            if (commit)
            {
                ASSERT_TRUE(target.Commit());
            }
        }
        // Opening the path starts a new read at the beginning, so the position that file was left
        // at does not matter. The descriptor must still be open, or the path would lead nowhere.
        EXPECT_EQ(ReadFile(path), commit ? content : std::string());
        // The target must not have put a temporary or a finished file into the folder.
        EXPECT_TRUE(fs::is_empty(dir.Path()));
    }
}
} // namespace
