// mirolan-devsim's command line, in-process: what each line sets and each refusal's words.
#include "devsim/Options.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The outcome of one parse. When ok is false the tests look at error only.
struct Parsed
{
    bool ok;
    std::string error;
    Options options;
};

// Runs ParseOptions on args as main() would get them, with the program name put in front as
// argv[0]. args is taken by value because argv needs pointers to writable characters.
Parsed Parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "mirolan-devsim");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not grow or shrink from here on;
    // the program name was inserted before for that reason.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // argv ends with a null pointer, as in main(), but argc below does not count it.
    argv.push_back(nullptr);
    Parsed parsed;
    parsed.ok = ParseOptions(static_cast<int>(args.size()), argv.data(), parsed.options, parsed.error);
    return parsed;
}

TEST(DevSimOptions, StoreWhatTheLineSays)
{
    // Mixes the ways of writing an option: value after "=", value as the next argument, and the
    // short flags v and h joined in "-vh". 3600000 is the largest time accepted; one more is
    // refused in the test below.
    const Parsed p = Parse({"--dir=store", "--demo", "--list-hidden", "--link", "/tmp/l", "--mode", "block",
                            "--ready-after", "0", "--ready-repeat", "3600000", "--last-line", "7", "--baud",
                            "9600", "--adapter-latency", "16", "--adapter-packet", "64", "--split", "3", "--split-pause", "5", "--burst-count", "2", "--silent-at",
                            "block:2", "--burst-at", "rx:4", "--log", "l.txt", "-vh", "--version"});
    ASSERT_TRUE(p.ok) << p.error;
    const Options& o = p.options;
    EXPECT_EQ(o.dir, "store");
    EXPECT_TRUE(o.demo && o.listHidden && o.verbose && o.help && o.version);
    EXPECT_EQ(o.link, "/tmp/l");
    EXPECT_EQ(o.mode, Options::Mode::Block);
    EXPECT_EQ(o.readyAfterMs, 0);
    EXPECT_EQ(o.readyRepeatMs, 3600000);
    EXPECT_EQ(o.lastLine, 7u);
    EXPECT_EQ(o.baud, 9600u);
    EXPECT_EQ(o.adapterLatencyMs, 16u);
    EXPECT_EQ(o.adapterPacket, 64u);
    EXPECT_EQ(o.split, 3u);
    EXPECT_EQ(o.splitPauseMs, 5);
    EXPECT_EQ(o.burstCount, 2u);
    EXPECT_EQ(o.logFile, "l.txt");
    // Faults gather in one list in the order of the command line, whatever their action.
    ASSERT_EQ(o.faults.size(), 2u);
    EXPECT_EQ(o.faults[0].action, Fault::Action::Silent);
    // "block:2" is taken apart into the step's name and its number.
    EXPECT_EQ(o.faults[0].step, "block");
    EXPECT_EQ(o.faults[0].index, 2u);
    EXPECT_EQ(o.faults[1].action, Fault::Action::Burst);
    EXPECT_EQ(o.faults[1].point, Fault::Point::Rx);

    // Nothing given: the defaults.
    const Parsed none = Parse({});
    ASSERT_TRUE(none.ok) << none.error;
    EXPECT_EQ(none.options.mode, Options::Mode::All);
    EXPECT_EQ(none.options.readyAfterMs, 100);
    EXPECT_EQ(none.options.burstCount, 8u);
    // 0 can only mean that no latency was given, since --adapter-latency 0 is refused.
    EXPECT_EQ(none.options.adapterLatencyMs, 0u);
    EXPECT_EQ(none.options.adapterPacket, 62u);
    EXPECT_TRUE(none.options.faults.empty());
}

TEST(DevSimOptions, RefuseWithOneLineSayingWhy)
{
    // Each command line stands with its complete error text. Numbers are tried just outside their
    // range, such as 0 and 256 for a latency of 1 to 255. The long --last-line value does not fit
    // into 64 bits and must still be called too large, with its digits as typed, rather than wrap
    // round to a small number.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frob"}, "unknown option --frob"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--", "extra"}, "unexpected argument 'extra'"},
        {{"--dir"}, "option --dir needs a value"},
        {{"--dir="}, "--dir: the folder name is empty"},
        {{"--link="}, "--link: the path is empty"},
        {{"--demo"}, "--demo needs --dir: the demo content goes into the storage folder"},
        {{"--demo=1", "--dir", "d"}, "option --demo takes no value"},
        {{"--mode", "both"}, "--mode: 'both' is neither 'all' nor 'block'"},
        {{"--baud", "+9600"}, "--baud: '+9600' is not a number"},
        {{"--split-pause", "3600001"}, "--split-pause: 3600001 is too large (at most 3600000)"},
        {{"--last-line", "99999999999999999999999"},
         "--last-line: 99999999999999999999999 is too large (at most 1000000000)"},
        {{"--burst-count", "1"}, "--burst-count: a burst is 2 replies or more"},
        {{"--burst-count", "1001"}, "--burst-count: 1001 is too large (at most 1000)"},
        {{"--adapter-latency", "0"}, "--adapter-latency: the latency timer runs 1 to 255 ms"},
        {{"--adapter-latency", "256"}, "--adapter-latency: 256 is too large (at most 255)"},
        {{"--adapter-packet", "0"}, "--adapter-packet: a packet holds 1 byte or more"},
        {{"--adapter-packet", "4097"}, "--adapter-packet: 4097 is too large (at most 4096)"},
        {{"--burst-at", "tx:3"}, "--burst-at: 'tx:3': tx:N names a byte, not a reply"},
        // The first bad value on the line is the one named.
        {{"--baud", "x", "--mode", "y"}, "--baud: 'x' is not a number"},
    };
    for (const auto& [args, error] : cases)
    {
        const Parsed p = Parse(args);
        EXPECT_FALSE(p.ok) << args.front();
        EXPECT_EQ(p.error, error) << args.front();
    }
    // A fault point that is none is refused with the fault's own reason.
    const Parsed fault = Parse({"--silent-at", "nothing"});
    EXPECT_FALSE(fault.ok);
    // rfind with position 0 matches only at the very start, so this tests the prefix and leaves
    // the reason after it open.
    EXPECT_EQ(fault.error.rfind("--silent-at: ", 0), 0u) << fault.error;
}

// The help names each option the parser takes, and no other.
TEST(DevSimOptions, HelpNamesEveryOption)
{
    const std::string help = UsageText();
    EXPECT_EQ(help.rfind("Usage: mirolan-devsim", 0), 0u);
    std::set<std::string> named;
    // Collects the option names from the help: after each "--" the lower-case letters and hyphens
    // are taken, so a name ends at a space, "=" or a comma. The set drops repeated mentions.
    for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2))
    {
        std::size_t end = at + 2;
        // Without the cast, a char with a negative value would be undefined behaviour in islower.
        while (end < help.size() && (std::islower(static_cast<unsigned char>(help[end])) || help[end] == '-'))
            ++end;
        // A "--" with no name after it is not an option and is passed over.
        if (end > at + 2)
            named.insert(help.substr(at, end - at));
    }
    for (const std::string& option : named)
    {
        // Given alone, many options are rightly refused, for instance for a missing value. So only
        // the words "unknown option" count as a failure here, not p.ok.
        const Parsed p = Parse({option});
        EXPECT_EQ(p.error.find("unknown option"), std::string::npos) << option;
    }
    // The other direction is checked against this list, kept by hand. It also makes the test fail
    // if the scan above finds nothing, when the loop over named would pass without checking
    // anything.
    for (const char* option : {"--dir", "--demo", "--adapter-latency", "--adapter-packet", "--burst-count", "--split-pause", "--log", "--version"})
        EXPECT_EQ(named.count(option), 1u) << option;
}
} // namespace
