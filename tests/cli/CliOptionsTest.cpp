// mirolan-cli's command line, in-process: what each line parses into, each refusal's words, and
// where -v says each setting came from.
#include "cli/CliOptions.h"
#include "cli/HelpText.h"
#include "cli/LinkSettings.h"
#include "config/ProgramConfig.h"
#include "config/UserConfigFile.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

namespace
{
// Writes the items as one bracketed list: "com5" and "com6" give "[com5,com6]". Summary leaves out
// a list that is empty, so "[]" does not turn up in the expected texts.
std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ",") + item;
    return "[" + text + "]";
}

// Everything a parse set, in one line: what differs from an empty command line.
std::string Summary(const CliOptions& o)
{
    // With no command the name is empty and each item still brings its own leading space, which is
    // why "-h" alone is expected as " help".
    std::string text = CommandName(o.command);
    const auto add = [&text](const std::string& item) { text += " " + item; };
    // The items come in this fixed order, not in the order of the command line: "--no-clobber
    // --json" is summed up as "json no-clobber". The first entry spells out the pair type because
    // the element type of the braced list is deduced from it; the others are converted to it.
    for (const auto& [set, name] :
         {std::pair<bool, const char*>{o.help, "help"}, {o.version, "version"}, {o.quiet, "quiet"},
          {o.json, "json"}, {o.verbose, "verbose"}, {o.verify, "verify"}, {o.noClobber, "no-clobber"}})
        if (set)
            add(name);
    // An empty text counts as not given, here and for the folder and the trace file.
    if (!o.memory.empty())
        add("memory=" + o.memory);
    if (!o.dir.empty())
        add("dir=" + o.dir);
    if (!o.tracePath.empty())
        add("trace=" + o.tracePath);
    if (!o.ports.empty())
        add("ports=" + Joined(o.ports));
    // The port is kept twice: in the list of all ports and in the line settings, where it must be
    // the first of that list. It is added to the text only where the two disagree. No expected
    // text below holds such an item, so a disagreement fails the test.
    const LineOverrides& l = o.line;
    if (l.port && (o.ports.empty() || *l.port != o.ports.front()))
        add("port=" + *l.port + " (not the first of the ports)");
    // The settings are optional, and one that was not given adds nothing. A switch that was given
    // prints as 0 or 1, so "rtscts=0" says it was turned off on the command line, which is not the
    // same as its absence.
    const auto number = [&add](const char* name, const auto& value) {
        if (value)
            add(std::string(name) + "=" + std::to_string(*value));
    };
    number("baud", l.baud);
    number("data-bits", l.dataBits);
    // Parity prints as its number: the lines below expect 1 for odd, 2 for even and 3 for mark.
    number("parity", l.parity);
    number("stop-bits", l.stopBits);
    number("rtscts", l.rtscts);
    number("xonxoff", l.xonxoff);
    number("order", l.orderTimeout);
    number("write", l.writeTimeout);
    number("read", l.readTimeout);
    if (!o.operands.empty())
        add("operands=" + Joined(o.operands));
    return text;
}

// One accepted command line and the text Summary must give for it. A new option needs an item in
// Summary as well, or its value goes unchecked here.
struct GoodLine
{
    std::vector<std::string> args;
    std::string parsed; // Summary(), "{cwd}" for the working folder, "{dev}" for the fake /dev
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of GoodLine. It makes a failing case show its command line. The quotes make an empty argument,
// or one with spaces in it, visible.
void PrintTo(const GoodLine& c, std::ostream* os)
{
    for (const std::string& arg : c.args)
        *os << "'" << arg << "' ";
}

// Holds no state: it ties the test body to its parameter type, so that each GoodLine runs and is
// reported as a test of its own.
class CliOptionsParse : public ::testing::TestWithParam<GoodLine>
{
};

// Replaces every occurrence, from left to right. The search goes on behind the text just put in,
// so a replacement that contains the placeholder is not replaced again. The placeholder must not
// be empty: an empty one is found at every position and the loop would not end.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

TEST_P(CliOptionsParse, GivesWhatTheLineSays)
{
    // The tree is declared before the environment that points to it, so it is destroyed after it:
    // the variable does not outlive the folder it names. With the variable set, a bare name such
    // as ttyUSB0 is expected under the fake folder, whatever devices the machine has.
    FakeSysfs tree;
    const ScopedEnv env(EnvValues{{"MIROLAN_DEV_ROOT", tree.Dev()}});
    // A copy, because the parameter is const and shared. "{port}" is not one of the test's
    // placeholders and reaches the parser as it stands.
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args)
        arg = Replaced(arg, "{dev}", tree.Dev());
    const ParsedCommandLine p = ParseCommandLine(args);
    // A refused line ends the test here with the parser's own words, before its options are
    // compared.
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.error, "");
    // The working folder and the fake /dev are known only at run time, so the table holds
    // placeholders for them and they are filled in just before the comparison.
    const std::string expected = Replaced(Replaced(GetParam().parsed, "{cwd}", std::filesystem::current_path().string()),
                                          "{dev}", tree.Dev());
    EXPECT_EQ(Summary(p.options), expected);
}

// Given to -p without a folder, this name is expected to come back with {dev}/serial/by-id/ before
// it.
const std::string kFtdi = FakeSysfs::kFtdiLink;

// The expected texts hold the values in the form the parser stores. "e2" becomes E2, "COM5"
// becomes com5, and the two-digit COM12 becomes \\.\com12, with each backslash doubled again in
// the C++ literal. Operands stay as typed, even where they look like options or commands.
INSTANTIATE_TEST_SUITE_P(
    EveryOption, CliOptionsParse,
    ::testing::Values(
        // Options before and after the command, "--name=VALUE" and "--name VALUE".
        GoodLine{{"--port", "COM12", "upload", "--memory=E1", "--rtscts=off", "--xonxoff", "image.bin", "--baud", "115200"},
                 "upload memory=E1 ports=[\\\\.\\com12] baud=115200 rtscts=0 xonxoff=1 operands=[image.bin]"},
        GoodLine{{"download", "--memory", "Data QL series", "--data-bits", "7", "--parity", "EVEN", "--stop-bits", "2",
                  "--no-rtscts", "--no-xonxoff", "--order-timeout", "1", "--write-timeout", "5",
                  "--read-timeout", "2147483647", "--trace", "t.log", "-q", "LOG1.txt"},
                 "download quiet memory=Data QL series trace=t.log data-bits=7 parity=2 stop-bits=2 rtscts=0 "
                 "xonxoff=0 order=1 write=5 read=2147483647 operands=[LOG1.txt]"},
        // The last of one option counts; "on" and "off" spelt several ways.
        GoodLine{{"list", "--baud", "50", "--baud", "4000000", "--rtscts", "--xonxoff=ON", "--rtscts=no", "--xonxoff=0"},
                 "list baud=4000000 rtscts=0 xonxoff=0"},
        GoodLine{{"list", "--no-rtscts", "--rtscts=yes", "--parity=mark"}, "list parity=3 rtscts=1"},
        // "--" ends the options, also before the command and after the first operand.
        GoodLine{{"fetch", "--dir", "d", "--", "-odd", "--port=x"}, "fetch dir=d operands=[-odd,--port=x]"},
        GoodLine{{"fetch", "--dir", "d", "POM1", "--", "-q"}, "fetch dir=d operands=[POM1,-q]"},
        GoodLine{{"--quiet", "--", "list"}, "list quiet"},
        // "++" is a word like any other.
        GoodLine{{"fetch", "--dir", "++", "++", "-q"}, "fetch quiet dir=++ operands=[++]"},
        // A command's name after the command is an operand.
        GoodLine{{"download", "-m", "E1", "list"}, "download memory=E1 operands=[list]"},
        // Ports: COM names, relative paths made absolute, bare names and by-id names under /dev.
        GoodLine{{"list", "--port=./tty", "--parity", "odd"}, "list ports=[{cwd}/tty] parity=1"},
        GoodLine{{"list", "-p", "ttyUSB0"}, "list ports=[{dev}/ttyUSB0]"},
        GoodLine{{"list", "-p", kFtdi}, "list ports=[{dev}/serial/by-id/" + kFtdi + "]"},
        // Several ports, repeated and in comma lists, in the order given; the first is the line's.
        GoodLine{{"-p", "COM5,COM6", "upload", "-m", "e2", "--verify", "-p", "/dev/ttyUSB0", "image.bin"},
                 "upload verify memory=E2 ports=[com5,com6,/dev/ttyUSB0] operands=[image.bin]"},
        GoodLine{{"fetch", "-p", "COM5", "-p", "COM6", "--dir", "out", "--no-clobber", "--json"},
                 "fetch json no-clobber dir=out ports=[com5,com6]"},
        GoodLine{{"download", "-m", "E3", "--port=COM1,COM16", "e2-backup.{port}.bin"},
                 "download memory=E3 ports=[com1,\\\\.\\com16] operands=[e2-backup.{port}.bin]"},
        // The short options, alone and together.
        GoodLine{{"-qv", "upload", "-b", "9600", "-m", "E4", "-p", "COM2", "-"},
                 "upload quiet verbose memory=E4 ports=[com2] baud=9600 operands=[-]"},
        GoodLine{{"download", "-m", "e1", "-"}, "download memory=E1 operands=[-]"},
        // A data file from several ports: each port's own folder keeps the name asked for.
        GoodLine{{"download", "-m", "data", "-p", "COM1,COM2", "out/{port}/LOG1.txt"},
                 "download memory=Data QL series ports=[com1,com2] operands=[out/{port}/LOG1.txt]"},
        // Memory names in any case, and their aliases.
        GoodLine{{"upload", "-m", "KMR-Boot", "x"}, "upload memory=Bootloader K, M, R series operands=[x]"},
        GoodLine{{"upload", "-m", "bootloader k, m, r SERIES", "x"}, "upload memory=Bootloader K, M, R series operands=[x]"},
        GoodLine{{"upload", "-m", "QL-BOOT", "x"}, "upload memory=Bootloader QL series operands=[x]"},
        GoodLine{{"download", "-m", "Data", "x"}, "download memory=Data QL series operands=[x]"},
        GoodLine{{"download", "-m", "data ql series", "x"}, "download memory=Data QL series operands=[x]"},
        // --json everywhere; -v for every command that uses the device.
        GoodLine{{"ports", "--json"}, "ports json"},
        GoodLine{{"list", "--json", "--verbose"}, "list json verbose"},
        GoodLine{{"upload", "--json", "-m", "E1", "x"}, "upload json memory=E1 operands=[x]"},
        // Help and the version need nothing else of the command; -V is --version.
        GoodLine{{"upload", "--help"}, "upload help"},
        GoodLine{{"-h"}, " help"},
        GoodLine{{"--version", "ports"}, "ports version"},
        GoodLine{{"upload", "-V"}, "upload version"},
        GoodLine{{"-V"}, " version"}));

// One refused command line and the complete message. The message is compared whole, so a change to
// the wording, to a range or to a list of suggestions has to be made here too.
struct BadLine
{
    std::vector<std::string> args;
    std::string error;
};

// An overload for the second parameter type; without it GoogleTest would fall back on its generic
// printing, which does not show the command line readably.
void PrintTo(const BadLine& c, std::ostream* os)
{
    for (const std::string& arg : c.args)
        *os << "'" << arg << "' ";
}

// Kept apart from CliOptionsParse because a suite takes one parameter type.
class CliOptionsRefuse : public ::testing::TestWithParam<BadLine>
{
};

TEST_P(CliOptionsRefuse, WithOneLineSayingWhy)
{
    // The arguments go in as they are written in the table, with no placeholders filled in.
    const ParsedCommandLine p = ParseCommandLine(GetParam().args);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, GetParam().error);
}

// The order of the checks matters as much as the words. "--frob flash" is refused for the option
// and "flash --frob" for the command: the leftmost mistake is named. Whether an option fits can be
// told only once the command is known, so "--memory E1 list" passes its value check first. Numbers
// are tried just outside their limits, such as 49 for the baud rate, or 2147483648, one more than
// a signed 32-bit number holds.
INSTANTIATE_TEST_SUITE_P(
    UsageErrors, CliOptionsRefuse,
    ::testing::Values(
        BadLine{{}, "no command given"},
        BadLine{{"--quiet"}, "no command given"},
        BadLine{{"flash"}, "unknown command 'flash'"},
        BadLine{{"flash", "list"}, "unknown command 'flash'"},
        BadLine{{"++", "list"}, "unknown command '++'"},
        BadLine{{"--", "flash"}, "unknown command 'flash'"},
        BadLine{{"list", "--verbos"}, "unknown option '--verbos' (did you mean '--verbose'?)"},
        BadLine{{"list", "--frobnicate=1"}, "unknown option '--frobnicate'"},
        BadLine{{"list", "--no"},
                "unknown option '--no' (did you mean '--no-clobber', '--no-rtscts', '--no-xonxoff' or "
                "'--no-low-latency'?)"},
        BadLine{{"list", "-x"}, "unknown option '-x'"},
        BadLine{{"list", "-qx"}, "unknown option '-x'"},
        BadLine{{"--frob", "flash"}, "unknown option '--frob'"},
        BadLine{{"flash", "--frob"}, "unknown command 'flash'"},
        BadLine{{"list", "--quiet=yes"}, "option --quiet takes no value"},
        BadLine{{"--version=1"}, "option --version takes no value"},
        BadLine{{"list", "--no-rtscts=on"}, "option --no-rtscts takes no value"},
        BadLine{{"fetch", "--dir", "d", "--no-clobber=1"}, "option --no-clobber takes no value"},
        BadLine{{"list", "--baud"}, "option --baud needs a value"},
        BadLine{{"list", "-p"}, "option --port needs a value"},
        BadLine{{"upload", "x", "-m"}, "option --memory needs a value"},
        BadLine{{"list", "--baud", "fast"}, "--baud: 'fast' is not a baud rate (50 to 4000000)"},
        BadLine{{"list", "-b", "49"}, "--baud: '49' is not a baud rate (50 to 4000000)"},
        BadLine{{"list", "--baud", "+9600"}, "--baud: '+9600' is not a baud rate (50 to 4000000)"},
        BadLine{{"list", "--data-bits", "9"}, "--data-bits: '9' is not a number of data bits (5 to 8)"},
        BadLine{{"list", "--parity", "sometimes"},
                "--parity: 'sometimes' is not a parity (none, odd, even, mark or space)"},
        BadLine{{"list", "--stop-bits", "3"}, "--stop-bits: '3' is not a number of stop bits (1 or 2)"},
        BadLine{{"list", "--read-timeout", "-5"},
                "--read-timeout: '-5' is not a time in milliseconds (1 to 2147483647)"},
        BadLine{{"list", "--order-timeout", "2147483648"},
                "--order-timeout: '2147483648' is not a time in milliseconds (1 to 2147483647)"},
        // A time-out of 0 would end every wait at once.
        BadLine{{"list", "--order-timeout", "0"},
                "--order-timeout: '0' is not a time in milliseconds (1 to 2147483647)"},
        BadLine{{"upload", "-m", "E1", "--write-timeout=0", "x"},
                "--write-timeout: '0' is not a time in milliseconds (1 to 2147483647)"},
        BadLine{{"fetch", "--dir", "d", "--read-timeout", "00"},
                "--read-timeout: '00' is not a time in milliseconds (1 to 2147483647)"},
        BadLine{{"list", "--rtscts=maybe"}, "--rtscts: 'maybe' is not on or off"},
        BadLine{{"list", "--xonxoff=true"}, "--xonxoff: 'true' is not on or off"},
        BadLine{{"list", "--xonxoff="}, "--xonxoff: '' is not on or off"},
        BadLine{{"fetch", "--dir="}, "--dir: '' is not a folder"},
        BadLine{{"list", "--trace", ""}, "--trace: '' is not a file name"},
        // The first bad value on the line is the one named.
        BadLine{{"list", "--parity", "x", "--baud", "y"},
                "--parity: 'x' is not a parity (none, odd, even, mark or space)"},
        BadLine{{"list", "--port", "COM17"},
                "--port: 'COM17' is neither a port name (COM1 to COM16), a device path, nor the name of a "
                "serial device (ttyUSB0, pts/3, a /dev/serial/by-id link)"},
        BadLine{{"list", "--port", "/dev/a;b"}, "--port: a device path with ';' in it cannot be used"},
        BadLine{{"list", "-p", ""},
                "--port: '' is neither a port name (COM1 to COM16), a device path, nor the name of a "
                "serial device (ttyUSB0, pts/3, a /dev/serial/by-id link)"},
        BadLine{{"upload", "-m", "E1", "-p", "COM5,", "x"}, "--port: 'COM5,' holds an empty port name"},
        BadLine{{"fetch", "--dir", "d", "--port=,COM5"}, "--port: ',COM5' holds an empty port name"},
        // Several ports: each once, and only where several can run.
        BadLine{{"upload", "-m", "E1", "-p", "COM5", "-p", "com5", "x"}, "--port: 'com5' is given twice"},
        BadLine{{"fetch", "--dir", "d", "-p", "COM5,COM6,COM5"}, "--port: 'COM5' is given twice"},
        BadLine{{"fetch", "--dir", "d", "-p", "COM12", "-p", "\\\\.\\com12"},
                "--port: 'COM12' and '\\\\.\\com12' are the same port"},
        BadLine{{"list", "-p", "COM1,COM2"}, "list: it reads one device; 2 ports were given"},
        BadLine{{"download", "-m", "E1", "-p", "COM1", "-p", "COM2", "-"},
                "download: '-' (standard output) takes one port; for several, name a FILE (each port's "
                "name is added to it)"},
        BadLine{{"download", "-m", "data", "-p", "COM1,COM2", "out/LOG1.{port}.txt"},
                "download: with several ports the data file's name is what the device is asked for: put "
                "{port} into FILE's folder, or use fetch"},
        BadLine{{"upload", "-m", "ql-boot", "-"},
                "upload: '-' cannot be used with 'Bootloader QL series': the device is given the "
                "file's name; name a FILE"},
        BadLine{{"download", "-m", "data", "-"},
                "download: '-' cannot be used with 'Data QL series': the device is given the file's "
                "name; name a FILE"},
        // Options that do not fit the command, before or after it.
        BadLine{{"--memory", "E1", "list"}, "option --memory does not apply to 'list'"},
        BadLine{{"-m", "E1", "fetch", "--dir", "d"}, "option --memory does not apply to 'fetch'"},
        BadLine{{"list", "--dir", "d"}, "option --dir does not apply to 'list'"},
        BadLine{{"-m", "E1", "--", "list"}, "option --memory does not apply to 'list'"},
        BadLine{{"ports", "--port", "COM1"}, "option --port does not apply to 'ports'"},
        BadLine{{"ports", "-v"}, "option --verbose does not apply to 'ports'"},
        BadLine{{"list", "--no-clobber"}, "option --no-clobber does not apply to 'list'"},
        BadLine{{"download", "-m", "E1", "--verify", "x"}, "option --verify does not apply to 'download'"},
        BadLine{{"ports", "--port", "COM1", "--help"}, "option --port does not apply to 'ports'"},
        // Memories.
        BadLine{{"upload", "image.bin"}, "upload: --memory is missing"},
        BadLine{{"upload", "-m", "", "image.bin"}, "upload: --memory is missing"},
        BadLine{{"upload", "--memory", "E22", "image.bin"}, "unknown memory 'E22' (did you mean 'E2'?)"},
        BadLine{{"upload", "--memory", "E7", "image.bin"},
                "unknown memory 'E7' (did you mean 'E1', 'E2', 'E3' or 'E4'?)"},
        BadLine{{"upload", "--memory", "qlboot", "image.bin"}, "unknown memory 'qlboot' (did you mean 'ql-boot'?)"},
        BadLine{{"upload", "--memory", "Bootloader", "x"},
                "unknown memory 'Bootloader' (did you mean 'Bootloader K, M, R series' or 'Bootloader QL "
                "series'?)"},
        BadLine{{"upload", "--memory", "flash", "x"}, "unknown memory 'flash'"},
        BadLine{{"upload", "--memory", "Data QL series", "x"}, "the memory 'Data QL series' takes no upload"},
        BadLine{{"download", "--memory", "ql-boot", "x"}, "the memory 'Bootloader QL series' takes no download"},
        BadLine{{"upload", "-m", "ql-boot", "--verify", "x"},
                "--verify: there is nothing to read back from 'Bootloader QL series'; only an E-memory (E1 "
                "to E4) can be verified"},
        BadLine{{"upload", "-m", "kmr-boot", "--verify", "x"},
                "--verify: there is nothing to read back from 'Bootloader K, M, R series'; only an E-memory "
                "(E1 to E4) can be verified"},
        // Operands.
        BadLine{{"upload", "--memory", "E1"}, "upload: FILE is missing"},
        BadLine{{"download", "--memory", "E1", "a", "b"}, "download: only one FILE is taken"},
        BadLine{{"download", "--memory", "E1", ""}, "download: the file name is empty"},
        BadLine{{"list", "extra"}, "list: unexpected argument 'extra'"},
        BadLine{{"ports", "--", "-x"}, "ports: unexpected argument '-x'"},
        BadLine{{"fetch", "POM001"}, "fetch: --dir is missing"},
        BadLine{{"fetch", "--dir", ".", "../secret"}, "fetch: '../secret' is not a file name of the device"}));

// After a refusal, the help to point at is the command's once the command is known.
TEST(CliOptionsRefusal, KnowsTheCommandOnlyWhenOneWasGiven)
{
    // The command stands before the bad value, so it is already stored when the parse stops, and
    // stays in the options although the line is refused.
    EXPECT_EQ(ParseCommandLine({"upload", "--baud", "x"}).options.command, CliCommand::Upload);
    EXPECT_EQ(ParseCommandLine({"fetch", "--port"}).options.command, CliCommand::Fetch);
    // The parse stops at the bad baud rate and does not get as far as "upload", so no command is
    // known.
    EXPECT_EQ(ParseCommandLine({"--baud", "x", "upload"}).options.command, CliCommand::None);
    // The first word is taken as the command. When that is unknown, a valid name after it does not
    // take its place.
    EXPECT_EQ(ParseCommandLine({"flash", "upload"}).options.command, CliCommand::None);
}

TEST(CliMemoryNames, AliasesAndLabelsInAnyCase)
{
    // An empty label means that the name is no memory. Case is ignored but nothing else is: " E1"
    // with its space, the shortened "kmr" and the made-up "data-ql" are all refused.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"kmr-boot", "Bootloader K, M, R series"}, {"KMR-BOOT", "Bootloader K, M, R series"},
        {"ql-boot", "Bootloader QL series"},       {"Ql-Boot", "Bootloader QL series"},
        {"data", "Data QL series"},                {"DATA", "Data QL series"},
        {"e1", "E1"},                              {"E2", "E2"},
        {"e3", "E3"},                              {"e4", "E4"},
        {"bootloader ql series", "Bootloader QL series"},
        {"DATA QL SERIES", "Data QL series"},
        {"E5", ""},                                {"", ""},
        {"kmr", ""},                               {" E1", ""},
        {"data-ql", ""},
    };
    // The name is quoted in the message so that the empty one and the one with a leading space can
    // be told apart.
    for (const auto& [given, label] : cases)
        EXPECT_EQ(CanonicalMemoryName(given), label) << "'" << given << "'";
    // Every label stands for itself.
    for (const std::string& label : MemoryNames())
        EXPECT_EQ(CanonicalMemoryName(label), label);
}

// The long options a text names.
std::set<std::string> OptionsNamedIn(const std::string& text)
{
    // "--" then lower-case letters and inner dashes, ending in a letter.
    std::set<std::string> names;
    // Plain ASCII letters, whatever the locale. Capitals and digits end a name, so a placeholder
    // such as VALUE after an option is not taken into it.
    const auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
    // Each search starts behind the two dashes just looked at, so the loop moves on even where
    // they begin no option.
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2))
    {
        std::size_t end = at + 2;
        // Stops at the first character that is neither a letter nor a dash: "--port=COM1" gives
        // "--port", and "--no-rtscts," loses its comma.
        while (end < text.size() && (letter(text[end]) || text[end] == '-'))
            ++end;
        // Takes dashes off the end again, as in "--dir-", but goes no further than the two leading
        // ones.
        while (end > at + 2 && text[end - 1] == '-')
            --end;
        // Asks for at least one letter right behind the dashes, so the bare "--" that ends the
        // options is not counted. The length is tested first, which keeps the index inside the
        // text.
        if (end > at + 2 && letter(text[at + 2]))
            names.insert(text.substr(at, end - at));
    }
    // A set, so an option that the help mentions several times counts once and the test below can
    // ask for exactly 1.
    return names;
}

// The help of each command names every option the command takes, and only those.
TEST(CliOptionsHelp, NamesEveryOptionOfEachCommandAndNoOther)
{
    // None stands for the general help, which is checked against the options listed for no
    // command. A new command has to be added to this list to be checked at all.
    for (CliCommand command : {CliCommand::None, CliCommand::Upload, CliCommand::Download, CliCommand::List,
                               CliCommand::Fetch, CliCommand::Ports})
    {
        const std::string name = CommandName(command);
        const std::set<std::string> named = OptionsNamedIn(HelpText(command));
        // First direction: an option that the command takes but its help leaves out.
        for (const std::string& option : OptionNames(command))
            EXPECT_EQ(named.count(option), 1u) << "'" << name << "' help lacks " << option;
        // Second direction: an option that the help names but the command does not take.
        for (const std::string& option : named)
        {
            // With no command there is no name to put on a command line, so the option is looked
            // up in the list instead of being parsed.
            if (command == CliCommand::None)
            {
                const std::vector<std::string> all = OptionNames(command);
                EXPECT_NE(std::find(all.begin(), all.end(), option), all.end()) << option;
                continue;
            }
            // The option is tried on the parser itself, which checks the help against the real
            // behaviour and not just against OptionNames. The line is mostly incomplete: "upload
            // --memory" is refused because the value is missing. So p.ok is not tested; just the
            // two refusals that mean the option is not the command's own count as failures.
            const ParsedCommandLine p = ParseCommandLine({name, option});
            EXPECT_EQ(p.error.find("unknown option"), std::string::npos) << name << ": " << p.error;
            EXPECT_EQ(p.error.find("does not apply"), std::string::npos) << name << ": " << p.error;
        }
    }
}

// Where -v says each setting came from.
class CliSettingSources : public ::testing::Test
{
protected:
    // No port pointed elsewhere by the environment the tests run in.
    ScopedEnv m_env{EnvValues{{"MIROLAN_COM1", std::nullopt}, {"MIROLAN_COM5", std::nullopt}}};
    // Gives each test a settings file of its own, in which nothing is saved yet; the test of the
    // defaults relies on that.
    TempHome m_home;

    // Builds the words in which a source in the settings file is named, with the path of this
    // test's own file. For the port this ends in "key /Settings/Port".
    std::string File(const std::string& key) const
    {
        return "settings file " + m_home.ConfigFile() + ", key " + key;
    }
};

TEST_F(CliSettingSources, NothingSavedNothingGivenIsAllDefaults)
{
    // One line for each setting, in a fixed order with the port first, and the source in brackets.
    // The port line can name two sources, since the choice of COM1 and the device behind COM1 are
    // settled separately.
    EXPECT_EQ(DescribeSettingSources({}), (std::vector<std::string>{
                                              "port: COM1 = /dev/ttyS0 (default; device by default)",
                                              "baud: 9600 (default)",
                                              "data bits: 8 (default)",
                                              "parity: none (default)",
                                              "stop bits: 1 (default)",
                                              "RTS/CTS: off (default)",
                                              "Xon/Xoff: off (default)",
                                              "order time-out: 1000 ms (default)",
                                              "write time-out: 15000 ms (default)",
                                              "read time-out: 2000 ms (default)",
                                          }));
}

TEST_F(CliSettingSources, EachFromTheOptionTheSettingsFileTheEnvironmentOrTheDefault)
{
    {
        // The block ends the life of the config object before the sources are described, so what
        // is checked is what the settings file holds and not the state of an open object.
        CProgramConfig config;
        config.SetParam("/Settings/Port", "COM5");
        // Saved with leading spaces and overridden by the option below, so this value must appear
        // neither in the description nor in the notes.
        config.SetParam("/Settings/Baudrate", "  300");
        config.SetParam("/Settings/Parity", "Even");
        config.SetParam("/Settings/Databits", "11"); // no entry of the list
        // Saved as on while the option says off: the option must win even though its value is
        // false.
        config.SetParam("/Settings/RTS_CTS", "1");
        config.SetParam("/Settings/ReadTimeout", "   "); // blank: no number
    }
    // Replaces, until the end of this test, the unset MIROLAN_COM5 of the fixture. The saved port
    // is COM5, so this variable decides its device.
    const ScopedEnv env(EnvValues{{"MIROLAN_COM5", "/dev/pts/4"}});
    // Fields left alone stay unset and fall through to the settings file or the default. Port,
    // data bits, parity, stop bits and two of the time-outs take that way here.
    LineOverrides given;
    given.baud = 115200;
    given.rtscts = false;
    given.xonxoff = true;
    given.writeTimeout = 20;
    // Each source turns up at least once. Where a saved value cannot be used, the line gives the
    // value in force and also says what was found: "11" for the data bits and three spaces for the
    // read time-out.
    EXPECT_EQ(DescribeSettingSources(given),
              (std::vector<std::string>{
                  "port: COM5 = /dev/pts/4 (" + File("/Settings/Port") +
                      "; device from environment MIROLAN_COM5)",
                  "baud: 115200 (option --baud)",
                  "data bits: 8 (settings file value \"11\" is not an entry of the list; the window "
                  "keeps 8)",
                  "parity: even (" + File("/Settings/Parity") + ")",
                  "stop bits: 1 (default)",
                  "RTS/CTS: off (option --no-rtscts)",
                  "Xon/Xoff: on (option --xonxoff)",
                  "order time-out: 1000 ms (default)",
                  "write time-out: 20 ms (option --write-timeout)",
                  "read time-out: 2000 ms (default; the " + File("/Settings/ReadTimeout") +
                      " holds '   ', which is not usable)",
              }));
    // What it describes is what the transfer uses.
    std::vector<std::string> notes;
    // Takes the same overrides and the same settings file as the description above, and puts into
    // notes a line for each saved value it could not use.
    const InterfaceParams used = EffectiveInterfaceParams(given, notes);
    // Read from the left: port com5, 115200 baud, 8 data bits, parity 2 for even, 1 stop bit,
    // RTS/CTS off, Xon/Xoff on, then the order, write and read time-outs of 1000, 20 and 2000 ms.
    // The port is still the COM name; the device /dev/pts/4 is not part of this text.
    EXPECT_EQ(FormatInterfaceParams(used), "COM;com5;115200;8;2;1;0;1;1000;20;2000");
    // The saved baud rate "  300" is no entry either, but the option gave the baud rate.
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "Databits: settings file value \"11\" is not an entry of the list; the "
                         "window keeps 8",
                         "saved ReadTimeout '   ': the read time-out is not a positive number of "
                         "milliseconds; using 2000 ms"}));
}

TEST_F(CliSettingSources, ThePortsDeviceFromTheSettingsFileOrAsGiven)
{
    {
        // The path has no leading '/', so it is expected to be taken as relative to /dev.
        CProgramConfig config;
        config.SetParam("/Ports/COM1", "serial/by-id/usb-X");
    }
    // The first line is the port's. COM1 itself is still the default, and just its device comes
    // from the file, so the two sources differ within one line.
    EXPECT_EQ(DescribeSettingSources({}).front(),
              "port: COM1 = /dev/serial/by-id/usb-X (default; device from " + File("/Ports/COM1") + ")");

    LineOverrides given;
    // The port goes through the parser so that it has the form a real command line gives it, and
    // not one made up by the test.
    given.port = ParseCommandLine({"list", "-p", "/dev/ttyUSB3"}).options.line.port;
    // A device path is its own device: there is no " = " part and no second source.
    EXPECT_EQ(DescribeSettingSources(given).front(), "port: /dev/ttyUSB3 (option --port)");
    given.port = ParseCommandLine({"list", "-p", "COM5"}).options.line.port;
    // The parser stores com5 in small letters, but the description shows COM5. The fixture has
    // unset MIROLAN_COM5 and the file holds an entry for COM1 alone, so the device comes from the
    // default.
    EXPECT_EQ(DescribeSettingSources(given).front(), "port: COM5 = /dev/ttyUSB0 (option --port; device by default)");
}
} // namespace
