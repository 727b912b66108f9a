// The data memory's file list ("OSK") against a scripted channel.
#include "protocol/LongProtocol.h"
#include "tests/support/DeviceRecords.h"
#include "tests/support/FakeInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr long kOrderTimeout = 30;
constexpr long kReadTimeout = 70;

std::vector<std::string> BytesOf(const wxArrayString& list)
{
    std::vector<std::string> names;
    for (const wxString& name : list)
        names.push_back(CLongProtocol::ToBytes(name));
    return names;
}

class FileListTest : public ::testing::Test
{
protected:
    FileListTest() { protocol.SetInterface(&fake); }

    // Runs the list with a list that already holds a stale name.
    int Fetch()
    {
        list.Clear();
        list.Add("stale");
        return protocol.PobierzListePlikow(list, kOrderTimeout, kReadTimeout);
    }

    // Opened once, closed at the end, nothing used while closed.
    void ExpectFramed()
    {
        const auto& calls = fake.Calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().kind, FakeInterface::Call::Connect);
        EXPECT_EQ(calls.back().kind, FakeInterface::Call::Disconnect);
        EXPECT_LE(fake.ConnectCount(), 1);
        EXPECT_FALSE(fake.Connected());
        EXPECT_TRUE(fake.Faults().empty());
    }

    // The reads after the request, as the counts received.
    std::vector<size_t> ReadSizes()
    {
        std::vector<size_t> sizes;
        for (const auto& call : fake.Calls())
            if (call.kind == FakeInterface::Call::Read)
                sizes.push_back(call.in.size());
        return sizes;
    }

    FakeInterface fake;
    CLongProtocol protocol{nullptr};
    wxArrayString list;
};

TEST_F(FileListTest, SilentDeviceGivesEmptyListAfterThreeWaits)
{
    EXPECT_EQ(Fetch(), 0);
    EXPECT_TRUE(list.empty());
    ExpectFramed();

    const auto& calls = fake.Calls();
    ASSERT_EQ(calls.size(), 6u); // connect, request, three reads, disconnect
    EXPECT_EQ(calls[1].kind, FakeInterface::Call::SendAndRead);
    EXPECT_EQ(calls[1].out, Bytes({'O', 'S', 'K', 0x0D, 0x0A}));
    EXPECT_NE(calls[1].noRead, 0);
    for (size_t i = 2; i < 5; ++i)
    {
        EXPECT_EQ(calls[i].kind, FakeInterface::Call::Read);
        EXPECT_EQ(calls[i].wanted, 13u);
        EXPECT_EQ(calls[i].timeout, kOrderTimeout);
    }
}

TEST_F(FileListTest, FailingConnectLeavesListAndSendsNothing)
{
    fake.FailConnect(-7);
    EXPECT_EQ(Fetch(), -7);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], "stale");
    EXPECT_TRUE(fake.Written().empty());
    EXPECT_EQ(fake.Calls().back().kind, FakeInterface::Call::Disconnect);
    EXPECT_FALSE(fake.Connected());
}

TEST_F(FileListTest, EntryNamesAreCutAtZeroAndTrimmedOnTheRight)
{
    fake.Feed(ListEntry("ABC") + ListEntry("  LEAD") + ListEntry(Bytes({'A', 'B', 0, 'C', 'D'})) +
              ListEntry("TAB\t \r\n") + ListEntry("") + ListEntry(Bytes({0, 'X', 'Y'})) +
              ListEntry("FULLNAME", Bytes({0, 0, 0, 0, 0})) + ListEntry("LOG.DAT"));
    EXPECT_EQ(Fetch(), 0);
    ExpectFramed();
    // Blank names stay in the list, in their place: the reader of the list decides about them.
    EXPECT_EQ(BytesOf(list), (std::vector<std::string>{"ABC", "  LEAD", "AB", "TAB", "", "",
                                                      "FULLNAME", "LOG.DAT"}));
}

TEST_F(FileListTest, NamesWithHighBytesKeepTheirBytes)
{
    const std::string name = Bytes({'P', 0xE9, 0xB1, 0x80, 0xFF});
    fake.Feed(ListEntry(name));
    EXPECT_EQ(Fetch(), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].length(), name.size());
    EXPECT_EQ(CLongProtocol::ToBytes(list[0]), name);
}

TEST_F(FileListTest, EmptyReadsEndTheListAndCountAgainAfterAnEntry)
{
    fake.Feed(ListEntry("A"));
    fake.FeedSilence();
    fake.FeedSilence();
    fake.Feed(ListEntry("B"));
    fake.FeedSilence();
    fake.FeedSilence();
    fake.FeedSilence();
    fake.Feed(ListEntry("NEVER"));
    EXPECT_EQ(Fetch(), 0);
    ExpectFramed();
    EXPECT_EQ(BytesOf(list), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(fake.PendingChunks(), 1u);
    EXPECT_EQ(ReadSizes(), (std::vector<size_t>{13, 0, 0, 13, 0, 0, 0}));
}

// Bytes that make no whole entry (a reply cut by a pause, garbage) mean the list cannot be
// trusted: the reading stops there.
TEST_F(FileListTest, ShortReplyWithBytesFailsTheList)
{
    const std::string first = ListEntry("ABCDEFGH", "12345");
    fake.Feed(ListEntry("A"));
    fake.Feed(first.substr(0, 5));
    fake.Feed(first.substr(5) + ListEntry("C"));
    EXPECT_EQ(Fetch(), DOWNLOAD_DATA_ERROR);
    ExpectFramed();
    EXPECT_EQ(ReadSizes(), (std::vector<size_t>{13, 5}));
}

// A listed name is joined to the chosen folder with '/': none may lead outside it, nor make a
// hidden file or one with control bytes there, nor fetch into one file twice. Such names are not
// in the list but apart, each with why, so that the window and the command line can say so.
TEST_F(FileListTest, NamesThatMustNotBecomeFilesAreKeptApartWithTheirReasons)
{
    fake.Feed(ListEntry("../evil") + ListEntry("KEEP1") + ListEntry("a/b") + ListEntry("/") +
              ListEntry(".") + ListEntry("..") + ListEntry("..   ") +
              ListEntry(Bytes({'.', '.', 0, '/'})) + ListEntry("...") + ListEntry(".x") +
              ListEntry(".profile") + ListEntry("ESC\x1b[2J") + ListEntry("KEEP2") +
              ListEntry("K") + ListEntry("K.txt") + ListEntry("DEL\x7f"));
    EXPECT_EQ(Fetch(), 0);
    ExpectFramed();
    EXPECT_EQ(BytesOf(list), (std::vector<std::string>{"KEEP1", "KEEP2", "K"}));
    std::vector<std::pair<std::string, std::string>> refused;
    EXPECT_EQ(protocol.RefusedNames().count, 13u);
    for (const RefusedName& name : protocol.RefusedNames().first)
        refused.emplace_back(CLongProtocol::ToBytes(name.name), name.reason.ToStdString());
    const std::string outside = "a '/' would lead out of the folder";
    const std::string folder = "names a folder, not a file";
    const std::string hidden = "begins with '.': a hidden file";
    const std::string control = "holds a control byte";
    EXPECT_EQ(refused, (std::vector<std::pair<std::string, std::string>>{
                           {"../evil", outside},
                           {"a/b", outside},
                           {"/", outside},
                           {".", folder},
                           {"..", folder},
                           {"..", folder},
                           {"..", folder},
                           {"...", hidden},
                           {".x", hidden},
                           {".profile", hidden},
                           {"ESC\x1b[2J", control},
                           {"K.txt", "same file as 'K': K.txt"},
                           {"DEL\x7f", control},
                       }));

    // The next list starts afresh.
    fake.Feed(ListEntry("OTHER"));
    EXPECT_EQ(Fetch(), 0);
    EXPECT_EQ(BytesOf(list), (std::vector<std::string>{"OTHER"}));
    EXPECT_TRUE(protocol.RefusedNames().empty());
}

TEST_F(FileListTest, NoInterfaceFailsLikeAClosedPort)
{
    CLongProtocol unbound(nullptr);
    list.Add("stale");
    EXPECT_EQ(unbound.PobierzListePlikow(list, kOrderTimeout, kReadTimeout), -1);
    EXPECT_EQ(list.size(), 1u);
}
} // namespace
