// The data memory's file list against a device played from the input: "OSK", then 13-byte
// entries until the device falls silent. Input: switches, time-outs, the script.
#include "fuzz/support/Check.h"
#include "fuzz/support/Input.h"
#include "fuzz/support/ProtocolRun.h"
#include "fuzz/support/Scratch.h"
#include "fuzz/support/Wire.h"

#include <algorithm>
#include <set>

using namespace wire;

namespace
{
// The name in an entry: its first 8 bytes up to a zero byte, trailing blanks dropped.
std::string NameIn(std::string_view entry)
{
    std::string name(entry.substr(0, 8));
    name = name.substr(0, name.find('\0'));
    while (!name.empty() && IsCSpace(name.back()))
        name.pop_back();
    return name;
}

// Joined to the chosen folder with '/', such a name would be no plain file in it: outside it, a
// folder, a hidden file, or a name with control bytes.
bool Listable(const std::string& name)
{
    if (name.find('/') != std::string::npos || (!name.empty() && name[0] == '.'))
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// The file a name is saved as: ".txt" added when it has no dot.
std::string SavedAs(const std::string& name)
{
    return name.find('.') == std::string::npos ? name + ".txt" : name;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const RunSwitches run = TakeSwitches(input);
    TheScratch().Clear();

    // Up to two pauses before each of at most 65,536 entries, and the silence that ends it.
    const std::size_t bound = 3 * (CLongProtocol::kMaxListEntries + 2) + 16;
    ProtocolRun list(input.Rest(), input.RestSize(), run.repeat, bound);
    if (run.failConnect)
        list.channel.FailConnect();
    wxArrayString names;
    names.Add("stale");
    const int result = list.protocol.PobierzListePlikow(names, run.orderTimeout, run.otherTimeout);
    ExpectResult(result, {0, -1, -2, -3, -4}, "file list");
    FUZZ_CHECK(names.size() <= CLongProtocol::kMaxListEntries, std::to_string(names.size()) + " names listed");

    CallWalk walk(list.channel);
    walk.Connect();
    int expected = -1;
    std::string why = "the port cannot be opened";
    std::vector<std::string> listed, refused;
    std::set<std::string> saved;
    if (!run.failConnect)
    {
        walk.Send("OSK\r\n", "list request");
        expected = 0, why = "silence after whole entries";
        std::size_t entries = 0;
        for (int silent = 0; silent < 3;)
        {
            const std::string_view entry = walk.Read(13, run.orderTimeout, "entry");
            if (entry.size() != 13)
            {
                if (!entry.empty() || walk.Lost())
                {
                    expected = DOWNLOAD_DATA_ERROR,
                    why = entry.empty() ? "a hang-up" : "a cut entry";
                    break;
                }
                ++silent;
                continue;
            }
            silent = 0;
            if (++entries > CLongProtocol::kMaxListEntries)
            {
                expected = DOWNLOAD_DATA_ERROR, why = "more entries than a list may hold";
                break;
            }
            const std::string name = NameIn(entry);
            // Blank names keep their place; two names saved as one file would fetch into it twice.
            if (name.empty() || (Listable(name) && saved.insert(SavedAs(name)).second))
                listed.push_back(name);
            else
                refused.push_back(name);
        }
    }
    walk.Close();
    ExpectSameResult(result, expected, why);
    FUZZ_CHECK(list.protocol.BytesReceived() == list.channel.Received().size(),
               "BytesReceived() differs from what was served");

    if (result == 0)
    {
        FUZZ_CHECK(names.size() == listed.size(), std::to_string(names.size()) + " names listed, " +
                                                      std::to_string(listed.size()) + " sent");
        for (std::size_t i = 0; i < listed.size(); ++i)
        {
            const std::string got = CLongProtocol::ToBytes(names[i]);
            FUZZ_CHECK(got == listed[i] && names[i].length() == got.size(),
                       "name " + std::to_string(i + 1) + " listed as " + Printable(got) + ", sent as " +
                           Printable(listed[i]));
        }
        const LeftOutNames& left = list.protocol.RefusedNames();
        const std::vector<RefusedName>& kept = left.first;
        FUZZ_CHECK(left.count == refused.size() &&
                       kept.size() == std::min(refused.size(), LeftOutNames::kKept),
                   std::to_string(left.count) + " names refused, " + std::to_string(kept.size()) +
                       " kept; " + std::to_string(refused.size()) + " expected");
        for (std::size_t i = 0; i < refused.size() && i < kept.size(); ++i)
            FUZZ_CHECK(CLongProtocol::ToBytes(kept[i].name) == refused[i] &&
                           !kept[i].reason.empty(),
                       "refused name " + std::to_string(i + 1) + " is " +
                           Printable(CLongProtocol::ToBytes(kept[i].name)) + ", expected " +
                           Printable(refused[i]));
    }
    ExpectFolder({}, "a list writes no file");
    return 0;
}
