// Which names of the device's list become files in the chosen folder, under which name, and what
// is said of the others.
#include "protocol/ListedNames.h"
#include "protocol/LongProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
wxString Name(const std::string& bytes)
{
    return CLongProtocol::FromBytes(bytes.data(), bytes.size());
}

std::vector<std::string> BytesOf(const wxArrayString& names)
{
    std::vector<std::string> bytes;
    for (const wxString& name : names)
        bytes.push_back(CLongProtocol::ToBytes(name));
    return bytes;
}

TEST(ListedNames, SavedFileNameAddsTxtOnlyWithoutADot)
{
    const struct
    {
        const char* name;
        const char* saved;
    } cases[] = {{"POM001", "POM001.txt"}, {"LOG.DAT", "LOG.DAT"}, {"A.", "A."},
                 {"A.txt", "A.txt"},       {"X.Y.Z", "X.Y.Z"},     {"  LEAD", "  LEAD.txt"}};
    for (const auto& c : cases)
        EXPECT_EQ(SavedFileName(c.name), c.saved) << c.name;
}

TEST(ListedNames, RefusalSaysWhyANameMustNotBecomeAFile)
{
    const struct
    {
        std::string name;
        const char* reason; // empty: the name may become a file
    } cases[] = {
        {"POM001", ""},
        {"LOG.DAT", ""},
        {"  LEAD", ""},
        {"A~B", ""},
        {std::string("P\xe9\xff", 3), ""}, // Latin-1 letters are no control bytes
        {std::string("X\x80", 2), ""},
        {"a/b", "a '/' would lead out of the folder"},
        {"../evil", "a '/' would lead out of the folder"},
        {".", "names a folder, not a file"},
        {"..", "names a folder, not a file"},
        {".profile", "begins with '.': a hidden file"},
        {".bashrc", "begins with '.': a hidden file"},
        {"...", "begins with '.': a hidden file"},
        {"A\x1b[2J", "holds a control byte"},
        {"TAB\tX", "holds a control byte"},
        {"\x01", "holds a control byte"},
        {"LF\n", "holds a control byte"},
        {"DEL\x7f", "holds a control byte"},
        {std::string("\x1f", 1), "holds a control byte"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefusalOf(Name(c.name)), c.reason) << c.name;
}

TEST(ListedNames, ListedNamesAreSortedAndTheSecondOfOneFileIsRefused)
{
    ListedNames names;
    for (const std::string& name :
         {std::string("A"), std::string(".profile"), std::string("A.txt"), std::string(""),
          std::string("B\x1b"), std::string("C.DAT"), std::string(""), std::string("A"),
          std::string("c.dat"), std::string("a/b")})
        names.AddListed(Name(name));
    // Blank names keep their place: they name no file and are no duplicates of one another.
    EXPECT_EQ(BytesOf(names.Taken()),
              (std::vector<std::string>{"A", "", "C.DAT", "", "c.dat"}));
    ASSERT_EQ(names.Refused().first.size(), 5u);
    const std::vector<std::pair<std::string, std::string>> refused = {
        {".profile", "begins with '.': a hidden file"},
        {"A.txt", "same file as 'A': A.txt"},
        {"B\x1b", "holds a control byte"},
        {"A", "same file as 'A': A.txt"},
        {"a/b", "a '/' would lead out of the folder"},
    };
    for (size_t i = 0; i < refused.size(); ++i)
    {
        EXPECT_EQ(CLongProtocol::ToBytes(names.Refused().first[i].name), refused[i].first);
        EXPECT_EQ(names.Refused().first[i].reason, refused[i].second);
    }
}

// The user's own names: a hidden name is what they asked for; one file twice is not.
TEST(ListedNames, AskedNamesAreRefusedOnlyForTheSameFileTwice)
{
    ListedNames names;
    for (const char* name : {".profile", "A", "A.txt", "B", "B"})
        names.AddAsked(name);
    EXPECT_EQ(BytesOf(names.Taken()), (std::vector<std::string>{".profile", "A", "B"}));
    ASSERT_EQ(names.Refused().first.size(), 2u);
    EXPECT_EQ(names.Refused().first[0].name, "A.txt");
    EXPECT_EQ(names.Refused().first[0].reason, "same file as 'A': A.txt");
    EXPECT_EQ(names.Refused().first[1].reason, "same file as 'B': B.txt");
}

// Shown on a terminal and in the status bar: no byte of the name may act on either.
TEST(ListedNames, LeftOutTextEscapesTheNamesAndCountsTheRest)
{
    EXPECT_EQ(LeftOutText(RefusedName{Name("A\x1b[2J\\\t"), "holds a control byte"}),
              "Left out 'A\\x1b[2J\\\\\\t' (holds a control byte)");
    EXPECT_EQ(LeftOutText(RefusedName{Name(std::string("P\xe9", 2)), "x"}),
              "Left out 'P\\xe9' (x)");

    ListedNames names;
    for (const char* name : {"A", "A.txt", ".a", ".b", ".c"})
        names.AddListed(name);
    EXPECT_EQ(LeftOutText(names.Refused(), 2),
              "Left out 'A.txt' (same file as 'A': A.txt), '.a' (begins with '.': a hidden "
              "file) and 2 more");
    EXPECT_EQ(LeftOutText(names.Refused(), 4),
              "Left out 'A.txt' (same file as 'A': A.txt), '.a' (begins with '.': a hidden "
              "file), '.b' (begins with '.': a hidden file), '.c' (begins with '.': a hidden "
              "file)");
    // Who is left out by their duplicate is shown escaped too.
    ListedNames odd;
    odd.AddListed(Name("Q\xb5"));
    odd.AddListed(Name("Q\xb5.txt"));
    ASSERT_EQ(odd.Refused().first.size(), 1u);
    EXPECT_EQ(odd.Refused().first[0].reason, "same file as 'Q\\xb5': Q\\xb5.txt");
}
// A device may list 65,536 names that are all refused: they are counted, and only the first are
// kept with their reasons.
TEST(ListedNames, RefusedNamesAreCountedButOnlyTheFirstKept)
{
    ListedNames names;
    const size_t many = LeftOutNames::kKept + 50;
    for (size_t i = 0; i < many; ++i)
        names.AddListed(wxString::Format(".%zu", i));
    names.AddListed("A");
    EXPECT_EQ(names.Refused().count, many);
    ASSERT_EQ(names.Refused().first.size(), LeftOutNames::kKept);
    EXPECT_EQ(names.Refused().first.back().name, wxString::Format(".%zu", LeftOutNames::kKept - 1));
    EXPECT_EQ(LeftOutText(names.Refused(), 1),
              wxString::Format("Left out '.0' (begins with '.': a hidden file) and %zu more",
                               many - 1));
    EXPECT_EQ(LeftOutMoreText(50), "Left out 50 more names");
    wxArrayString list;
    list.Add("stale");
    names.MoveTakenInto(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], "A");
}
} // namespace
