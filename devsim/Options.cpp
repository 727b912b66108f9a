/*
 * Turns the command line into an Options value and holds the help text. ParseOptions walks argv
 * with getopt_long and stores each value, passing numbers through ParseNumber or ParseMs and fault
 * points through AddFault, which appends to options.faults. The first mistake ends the walk: the
 * helper or case fills error, and false travels straight up. Conditions that join two options are
 * tested after the walk, so the order of options on the command line does not matter to them.
 * Nothing is opened or created here.
 */
#include "devsim/Options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>

namespace
{
// Ids for options that have no short letter. They start at 1000, above the value of a character,
// so that in the switch they cannot collide with 'v', 'h' or the ':' and '?' that getopt_long
// returns for mistakes.
enum OptionId
{
    OPT_DIR = 1000,
    OPT_DEMO,
    OPT_LIST_HIDDEN,
    OPT_LINK,
    OPT_MODE,
    OPT_READY_AFTER,
    OPT_READY_REPEAT,
    OPT_LAST_LINE,
    OPT_BAUD,
    OPT_SPLIT,
    OPT_SPLIT_PAUSE,
    OPT_SILENT_AT,
    OPT_WRONG_AT,
    OPT_HANGUP_AT,
    OPT_BURST_AT,
    OPT_BURST_COUNT,
    OPT_LOG,
    OPT_VERSION,
};

// With a null flag pointer getopt_long returns the last field, which the switch in ParseOptions
// then handles. --verbose and --help return their short letters, so both spellings reach one case.
// The entry of zeros ends the table and has to stay last. Unique beginnings of names are accepted
// too (--verb for --verbose), so a new name can make an abbreviation ambiguous that worked before.
const option kLongOptions[] = {
    {"dir", required_argument, nullptr, OPT_DIR},
    {"demo", no_argument, nullptr, OPT_DEMO},
    {"list-hidden", no_argument, nullptr, OPT_LIST_HIDDEN},
    {"link", required_argument, nullptr, OPT_LINK},
    {"mode", required_argument, nullptr, OPT_MODE},
    {"ready-after", required_argument, nullptr, OPT_READY_AFTER},
    {"ready-repeat", required_argument, nullptr, OPT_READY_REPEAT},
    {"last-line", required_argument, nullptr, OPT_LAST_LINE},
    {"baud", required_argument, nullptr, OPT_BAUD},
    {"split", required_argument, nullptr, OPT_SPLIT},
    {"split-pause", required_argument, nullptr, OPT_SPLIT_PAUSE},
    {"silent-at", required_argument, nullptr, OPT_SILENT_AT},
    {"wrong-at", required_argument, nullptr, OPT_WRONG_AT},
    {"hangup-at", required_argument, nullptr, OPT_HANGUP_AT},
    {"burst-at", required_argument, nullptr, OPT_BURST_AT},
    {"burst-count", required_argument, nullptr, OPT_BURST_COUNT},
    {"log", required_argument, nullptr, OPT_LOG},
    {"verbose", no_argument, nullptr, 'v'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OPT_VERSION},
    {nullptr, 0, nullptr, 0},
};

// Accepts decimal digits alone, from 0 up to and including max; a caller that needs a lower bound
// tests it afterwards. name comes without its dashes and serves the messages. When the number is
// too large, value has already been overwritten, so it may be used only after a return of true.
bool ParseNumber(const char* name, const char* text, unsigned long max, unsigned long& value,
                 std::string& error)
{
    const std::string digits = text;
    // strtoul by itself is more lenient: it skips leading blanks, takes a sign and stops at the
    // first other character, so "-1" would wrap to a huge number and "12x" would pass as 12. Once
    // the text is known to be digits, size is all that can still be wrong.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
    {
        error = std::string("--") + name + ": '" + digits + "' is not a number";
        return false;
    }
    // strtoul sets errno on overflow but does not reset it on success, so an old error left there
    // would look like an overflow.
    errno = 0;
    value = std::strtoul(text, nullptr, 10);
    if (errno != 0 || value > max)
    {
        // The message quotes the digits as typed, because after an overflow value holds the
        // largest unsigned long and not the number given.
        error = std::string("--") + name + ": " + digits + " is too large (at most " +
                std::to_string(max) + ")";
        return false;
    }
    return true;
}

// Milliseconds from 0 to 3600000, one hour: 3600000 passes and 3600001 is refused. That bound fits
// even a 32-bit long, so the cast loses nothing. The number is parsed into a local first, so value
// keeps its default when parsing fails.
bool ParseMs(const char* name, const char* text, long& value, std::string& error)
{
    unsigned long number = 0;
    if (!ParseNumber(name, text, 3600000, number, error))
        return false;
    value = static_cast<long>(number);
    return true;
}

// Adds one fault per call, so an option given several times piles up its faults in command-line
// order instead of replacing the earlier one. The action comes from the option and the point from
// its text; a fault enters the list only after both tests have passed.
bool AddFault(Fault::Action action, const char* name, const char* text, Options& options,
              std::string& error)
{
    Fault fault;
    fault.action = action;
    if (!ParseFaultPoint(text, fault, error))
    {
        // error already holds the reason from ParseFaultPoint. The right side is built in full
        // before it is assigned, so the reason survives behind the option's name.
        error = std::string("--") + name + ": " + error;
        return false;
    }
    // A burst repeats a reply: a byte alone has none.
    if (action == Fault::Action::Burst && fault.point == Fault::Point::Tx)
    {
        error = std::string("--") + name + ": '" + text + "': tx:N names a byte, not a reply";
        return false;
    }
    options.faults.push_back(fault);
    return true;
}
} // namespace

// Writes onto what options already holds, so the caller passes a freshly constructed one to get
// the defaults. A repeated single value replaces the earlier one, while faults add up. After
// false, options may be partly filled and is not to be used. --help and --version merely set a
// flag and the walk goes on, so a mistake after them still yields false.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error)
{
    // getopt_long keeps its position in a global. Setting it to 1 starts behind the program name,
    // even if an earlier scan has moved it.
    optind = 1;
    // Keeps getopt_long from printing messages of its own; the caller gets the text through error
    // instead.
    opterr = 0;
    int id;
    // The leading ':' in the short options makes a missing value come back as ':' instead of '?',
    // which lets the switch tell the two mistakes apart.
    while ((id = getopt_long(argc, argv, ":vh", kLongOptions, nullptr)) != -1)
    {
        switch (id)
        {
        case OPT_DIR:
            options.dir = optarg;
            // "--dir=" hands over an empty string. An empty dir stands for "nothing is stored" in
            // Options, so letting it through would silently turn storage off for someone who asked
            // for it.
            if (options.dir.empty())
            {
                error = "--dir: the folder name is empty";
                return false;
            }
            break;
        case OPT_DEMO:
            // Its need for --dir is not tested here, since --dir may still follow.
            options.demo = true;
            break;
        case OPT_LIST_HIDDEN:
            options.listHidden = true;
            break;
        case OPT_LINK:
            options.link = optarg;
            // As with --dir, an empty value would look the same as the option not being given.
            if (options.link.empty())
            {
                error = "--link: the path is empty";
                return false;
            }
            break;
        case OPT_MODE:
            // optarg is a plain char pointer, so == on it would compare addresses; the std::string
            // makes it compare text. The match is exact: "All" is refused.
            if (std::string(optarg) == "all")
                options.mode = Options::Mode::All;
            else if (std::string(optarg) == "block")
                options.mode = Options::Mode::Block;
            else
            {
                error = std::string("--mode: '") + optarg + "' is neither 'all' nor 'block'";
                return false;
            }
            break;
        case OPT_READY_AFTER:
            if (!ParseMs("ready-after", optarg, options.readyAfterMs, error))
                return false;
            break;
        case OPT_READY_REPEAT:
            // 0 passes and means that 'C' is not repeated, so this value cannot be treated as a
            // plain interval.
            if (!ParseMs("ready-repeat", optarg, options.readyRepeatMs, error))
                return false;
            break;
        case OPT_LAST_LINE:
            // An explicit 0 is accepted here and for --baud and --split; it equals the default and
            // leaves the feature off.
            if (!ParseNumber("last-line", optarg, 1000000000, options.lastLine, error))
                return false;
            break;
        case OPT_BAUD:
            // At 10 bits a byte, 9600 baud carries 960 bytes a second, about 1.04 ms each. The
            // upper bound of 10000000 still gives a byte a whole microsecond.
            if (!ParseNumber("baud", optarg, 10000000, options.baud, error))
                return false;
            break;
        case OPT_SPLIT:
            // Stored apart from the pause of --split-pause, so the two may come in either order.
            if (!ParseNumber("split", optarg, 1000000, options.split, error))
                return false;
            break;
        case OPT_SPLIT_PAUSE:
            if (!ParseMs("split-pause", optarg, options.splitPauseMs, error))
                return false;
            break;
        case OPT_SILENT_AT:
            // The four fault options differ in the action they pass; the name beside it goes into
            // error messages and has to match the entry in kLongOptions.
            if (!AddFault(Fault::Action::Silent, "silent-at", optarg, options, error))
                return false;
            break;
        case OPT_WRONG_AT:
            if (!AddFault(Fault::Action::Wrong, "wrong-at", optarg, options, error))
                return false;
            break;
        case OPT_HANGUP_AT:
            if (!AddFault(Fault::Action::HangUp, "hangup-at", optarg, options, error))
                return false;
            break;
        case OPT_BURST_AT:
            // Records where a burst happens. How often the reply is sent is one number for all
            // bursts, set by --burst-count, which may come before or after this option.
            if (!AddFault(Fault::Action::Burst, "burst-at", optarg, options, error))
                return false;
            break;
        case OPT_BURST_COUNT:
            if (!ParseNumber("burst-count", optarg, 1000, options.burstCount, error))
                return false;
            // ParseNumber has no lower bound, so 0 and 1 get this far. The count covers the reply
            // itself: 2 means the reply and one repeat, while 1 would be no burst at all.
            if (options.burstCount < 2)
            {
                error = "--burst-count: a burst is 2 replies or more";
                return false;
            }
            break;
        case OPT_LOG:
            // Keeps just the path; a file that cannot be written is not noticed during parsing.
            options.logFile = optarg;
            break;
        case 'v':
            options.verbose = true;
            break;
        case 'h':
            options.help = true;
            break;
        case OPT_VERSION:
            options.version = true;
            break;
        case ':':
            // optind has moved past the option by now, so the option that lacks its value is the
            // element before it.
            error = std::string("option ") + argv[optind - 1] + " needs a value";
            return false;
        // The '?' of getopt_long ends up here: a name not in the table, an abbreviation that fits
        // several (--ready fits --ready-after and --ready-repeat), or a value given to an option
        // that takes none (--demo=1).
        default:
            error = std::string("unknown option ") + argv[optind - 1];
            return false;
        }
    }
    // getopt_long moves arguments that are not options to the end of argv, so after the loop
    // optind points at the first of them, wherever it stood. The program takes none, and a stray
    // word is more likely a mistyped value than something to ignore.
    if (optind < argc)
    {
        error = std::string("unexpected argument '") + argv[optind] + "'";
        return false;
    }
    // Tested after the loop so that "--demo --dir X" works as well as "--dir X --demo".
    if (options.demo && options.dir.empty())
    {
        error = "--demo needs --dir: the demo content goes into the storage folder";
        return false;
    }
    return true;
}

// The text is fixed and nothing is filled in at run time. The defaults it quotes (100, 3000, 20
// and 8) are set in Options.h and the range 2 to 1000 in ParseOptions, so a change there has to be
// repeated here, as does a new entry in kLongOptions.
std::string UsageText()
{
    // A raw string: line breaks and quotes appear as written and backslashes have no special
    // meaning. A closing parenthesis directly followed by a double quote would end it, so the text
    // must not contain that pair.
    return R"(Usage: mirolan-devsim [OPTION]...
A simulated measuring device for Mirolan Loader, on a pseudo-terminal.

It prints the path of the terminal that the loader opens as the first line of
its output (give it to the loader as a port, e.g. MIROLAN_COM1=PATH), then
answers as the device does, for every memory: E-memories E1 to E4, the line
bootloader ("Bootloader K, M, R series"), the block bootloader ("Bootloader QL
series") and the data memory ("Data QL series"). Every request is answered as
soon as it is complete. What the PC sends is checked (framing, block numbers,
CRC-16, line ends, record checksums of hex and S-record lines); whatever is
wrong is said on stderr and is answered as a real device would (NAK, "f2").
It runs until SIGTERM, SIGINT (Ctrl+C) or SIGHUP, and then removes its link.

Storage:
  --dir DIR           the device's storage folder (created when missing).
                      Without it nothing is stored: uploads are checked and
                      acknowledged, E-memories read as empty and the data
                      memory holds no file.
  --demo              put demo content into DIR: E1.bin to E4.bin and four
                      data files. Files that exist already are kept as they
                      are.
  --list-hidden       list the data files whose names begin with '.' too, as
                      a device may name its files (the loader must not make
                      hidden files of them).

Port:
  --link PATH         also make PATH a symbolic link to the terminal. An old
                      symbolic link there is replaced, anything else is not.
                      Removed on exit.
  --mode all|block    all (default): every memory is served on one port. The
                      block bootloader's ready sign 'C' is sent only when the
                      PC has sent nothing for --ready-after ms after opening
                      the port, since an unasked byte would spoil the E-memory
                      handshake, whose first reply must be ACK. After that
                      'C', STX or SOH with more bytes after it begins a block;
                      an SOH that the PC follows with nothing (it awaits ACK)
                      is still an E-memory wake-up.
                      block: the device is the block bootloader alone: 'C' as
                      soon as the PC opens the port; SOH always begins a block.
  --ready-after MS    all mode: the silence after opening that makes the
                      device send 'C' (default 100).
  --ready-repeat MS   'C' again after MS of silence while the header block has
                      not begun (default 3000; 0: never). 'C' is also sent
                      again at once when the PC flushes its input before it
                      has sent anything, since that flush discards the 'C'.
  --last-line N       line bootloader: answer "f3" (no more lines needed) to
                      the N-th line of a session. Without it "f3" answers an
                      end record (Intel HEX type 01, S7, S8 or S9) only.
  --baud RATE         imitate a serial line of RATE baud, 10 bits a byte, both
                      ways: what the device sends is paced, a millisecond of
                      line at a time and the last byte of a reply on its own
                      time, and a request counts as arrived only when its last
                      byte would have come in over such a line (default: no
                      imitation).

Faults (each may be given more than once; they act in every session):
  --silent-at WHEN    from WHEN on send nothing more until the PC closes the
                      port (at tx:N the reply is cut before its N-th byte).
  --wrong-at WHEN     send a wrong reply at WHEN: ACK and "ACK C" become NAK
                      (0x15) in their first byte, 'C' becomes NAK, "f1"/"f3"
                      become "f2", a data frame, list entry or record gets its
                      first data byte inverted. At tx:N the N-th byte sent is
                      inverted; at rx:N the first reply after the N-th byte
                      received is wrong.
  --hangup-at WHEN    at WHEN close the pseudo-terminal (the PC sees the port
                      go away, as when a cable is pulled) and end with status
                      0. Replies already queued are sent first.
  --burst-at WHEN     send the reply at WHEN several times over at once, as a
                      device that repeats itself does: the PC asked for one, the
                      rest come unasked. At rx:N the first reply after the N-th
                      byte received. With --silent-at a later step: a burst
                      that stands in for the replies that never come.
  --burst-count N     the reply of a burst N times in all (default 8, 2 to
                      1000).
  --split BYTES       send every reply in pieces of at most BYTES bytes ...
  --split-pause MS    ... with MS of silence between them (default 20).

  WHEN is one of:
    STEP              every reply of that kind
    STEP:N            the N-th reply of that kind in a session (from 1)
    reply:N           the N-th reply of a session, of any kind
    rx:N              when the N-th byte from the PC (in a session) arrives
    tx:N              at the N-th byte the device sends in a session
  STEP names a reply of the device:
    wake     ACK to the wake-up SOH (upload) or ENQ (download) of an E-memory
    select   ACK to the memory selection "E1" CR ... "E4" CR
    frame    ACK to an upload frame; a data frame of a download
    etb      the ETB that ends an E-memory download
    line     "f1"/"f3" reply to a line of the line bootloader
    c        the block bootloader's ready sign 'C'
    header   "ACK C" to the header block (block 0 with a name)
    block    ACK to a data block (numbered from 1, not wrapping)
    eot      "ACK C" to EOT
    end      ACK to the end block (empty block 0)
    entry    a 13-byte entry of the file list
    record   a record of a data file (header records included)
  A session lasts from the PC opening the port to it closing it.

Sessions:
  Each session begins afresh: an exchange the PC left unfinished is dropped,
  and so are the bytes the PC did not read and those the device had not sent
  yet. A PC that opens the port again before the device has seen it close may
  still read such bytes, as on a real line: flush the input after opening.

Messages:
  --log FILE          also write every message to FILE
  -v, --verbose       also log every reply and every byte received
  -h, --help          show this text and end
  --version           show the program's version and end

Exchanges (device side):
  E-memory upload     SOH -> ACK; "E1" CR -> ACK; each frame STX, 1 to 256
                      bytes, ETX -> ACK; ETB ends it. A frame of 256 bytes
                      must end with ETX; a shorter one ends at the ETX after
                      which the PC sends nothing more (it awaits the ACK).
  E-memory download   ENQ -> ACK; "E1" CR -> ACK; each ACK from the PC -> the
                      next frame STX, up to 256 bytes, ETX; then a lone ETB.
  line bootloader     a text line ending in CR LF (at most 258 bytes) ->
                      "f1" CR LF, "f3" CR LF for the last, "f2" CR LF when the
                      line is rejected (bare CR or LF in it, too long, bad
                      record checksum).
  block bootloader    'C'; header block 0 ("name", NUL, optionally the size
                      in decimal and more, as sz sends it) -> ACK 'C'; data
                      blocks (SOH: 128 bytes, STX: 1024 bytes; number,
                      complement, CRC-16 checked) -> ACK, a bad one -> NAK, a
                      repeated one -> ACK (dropped); EOT -> ACK 'C'; the end
                      block (block 0 with an empty name) -> ACK.
  data memory         "OSK" CR LF -> one 13-byte entry per data file: the name
                      in 8 bytes, blank-filled, then the number of
                      measurements in 5 bytes, right-aligned.
                      "OKO" NAME CR LF -> the data file's records. NAME may
                      also be the listed name with ".txt" added.

Files in DIR:
  E1.bin ... E4.bin   the E-memories: sent on download; an upload truncates
                      the file at the memory selection and appends each frame
                      before acknowledging it. A missing file is an empty
                      memory.
  lines.hex           the last line bootloader image: truncated at the first
                      line of a session, each accepted line (CR LF included)
                      appended before its reply.
  boot/NAME           block bootloader images, under the header's name. The
                      file is written when EOT comes, before the reply; cut to
                      the header's size when the header gives one, otherwise
                      it holds the last block whole (fill bytes included). A
                      transfer that does not reach EOT stores nothing. Names
                      holding '/' and the names "." and ".." are refused.
  data/NAME           the data files, listed in name order; names of 1 to 8
                      bytes that do not begin with '.' (see --list-hidden).

Data file format:
  The record stream itself, exactly as the device sends it, so that a
  downloaded file equals the stored one byte for byte: 25-byte header records,
  among them one that begins with "Liczno" followed by the count record (the
  number of measurements as decimal text), then one that begins with "Pomiary"
  followed by the column titles record; then exactly that many 12-byte
  measurement records. A file that does not fit is not listed and not sent,
  and the reason is logged.

Exit status: 0 when stopped by a signal or after --hangup-at, 1 when the device
cannot be set up, 2 on a bad command line.
)";
}
