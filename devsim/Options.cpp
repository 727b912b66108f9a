/*
 * Turns the command line of the simulated device into an Options record by way of CLI11, and
 * builds the --help text from the same option table. Define registers the options on an app, each
 * with a callback that stores straight into the Options passed in, so that object must outlive the
 * app. ParseOptions prepares the arguments, lets the app run the callbacks and turns refusals and
 * leftovers into one error text; UsageText calls Define only to print. A failure does not undo
 * values stored before it, so the record is meaningful only after ParseOptions returned true.
 */
#include "devsim/Options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace
{
// Only plain decimal digits, up to max.
CLI::Validator Number(unsigned long max)
{
    // A validator returns an empty string to accept the text and the reason to refuse it. max is
    // captured by value because the validator outlives this call.
    return CLI::Validator(
        [max](std::string& text) -> std::string {
            // strtoul alone would be too lenient: it skips leading blanks, takes a sign and stops
            // at the first odd character, so "-1" would wrap to a huge value and "12x" would read
            // as 12. Leading zeros pass: "007" is 7.
            if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
                return "'" + text + "' is not a number";
            // strtoul reports overflow through errno and leaves it alone on success, so it is
            // cleared first. With max 255, "256" fails the comparison; a number too long for
            // unsigned long sets errno to ERANGE.
            errno = 0;
            const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
            if (errno != 0 || value > max)
                return text + " is too large (at most " + std::to_string(max) + ")";
            return {};
        },
        "");
}

// For options whose empty field means "not given": without this check "--dir=" would quietly run
// the device with nothing stored.
CLI::Validator NotEmpty(const std::string& what)
{
    return CLI::Validator([what](std::string& text) { return text.empty() ? what + " is empty" : std::string(); },
                          "");
}

// The help: the options in their groups, as the list has them, between the texts around them.
class Help : public CLI::Formatter
{
public:
    Help() { column_width(22); }

    std::string make_option_name(const CLI::Option* option, bool) const override
    {
        // Short names come first, each name followed by a comma and a blank, and the last such
        // pair is cut off at the end. For -v,--verbose this builds "-v, --verbose, " and returns
        // "-v, --verbose".
        std::string names;
        for (const std::string& name : option->get_snames())
            names += "-" + name + ", ";
        for (const std::string& name : option->get_lnames())
            names += "--" + name + ", ";
        return names.substr(0, names.size() - 2);
    }

    std::string make_option_opts(const CLI::Option* option) const override
    {
        // Only the text set with option_text is shown, including the blank that the value helper
        // puts in front of it; a flag has none, so nothing follows its names.
        return option->get_option_text();
    }

    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override
    {
        std::ostringstream out;
        out << "Usage: mirolan-devsim [OPTION]...\n" << app->get_description();
        // Groups come in the order in which their options were registered, so the order of the
        // calls in Define is the order of the help.
        for (const std::string& group : app->get_groups())
            out << make_group(group, false, app->get_options([&group](const CLI::Option* option) {
                return option->get_group() == group;
            }));
        out << "\n" << app->get_footer();
        return out.str();
    }
};

const char kAbout[] = R"(A simulated measuring device for Mirolan Loader, on a pseudo-terminal.

It prints the path of the terminal that the loader opens as the first line of
its output (give it to the loader as a port, e.g. MIROLAN_COM1=PATH), then
answers as the device does, for every memory: E-memories E1 to E4, the line
bootloader ("Bootloader K, M, R series"), the block bootloader ("Bootloader QL
series") and the data memory ("Data QL series"). Every request is answered as
soon as it is complete. What the PC sends is checked (framing, block numbers,
CRC-16, line ends, record checksums of hex and S-record lines); whatever is
wrong is said on stderr and is answered as a real device would (NAK, "f2").
It runs until SIGTERM, SIGINT (Ctrl+C) or SIGHUP, and then removes its link.
)";

const char kFooter[] = R"(WHEN, for the faults, is one of:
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

// Every option of the device, with what it stores.
void Define(CLI::App& app, Options& o)
{
    // CLI11 gives an app a -h,--help flag of its own that ends parsing by throwing. Removing it
    // frees both names for the plain flag registered further down, which only sets o.help.
    app.set_help_flag();
    // What no option takes is named by ParseOptions, in its words.
    app.allow_extras();
    app.description(kAbout);
    app.footer(kFooter);
    app.formatter(std::make_shared<Help>());

    // Registers an option that takes one text. trigger_on_parse runs the checks and the callback
    // at each occurrence instead of once at the end, so every --silent-at on the line adds its own
    // fault, while for a plain field the last one wins: "--dir a --dir b" leaves b.
    const auto value = [&app](const char* names, const char* text, const char* help, auto store) {
        return app.add_option_function<std::string>(names, store, help)
            ->option_text(std::string(" ") + text)
            ->trigger_on_parse();
    };
    // Registers a switch that can only turn its field on. With overriding disabled, "--demo=no"
    // raises an ArgumentMismatch, which Refusal rewords, instead of being read as false.
    const auto flag = [&app](const char* names, const char* help, bool& store) {
        return app.add_flag_callback(names, [&store] { store = true; }, help)->disable_flag_override();
    };
    // Registers a number from 0 to max. Number runs before the callback, so stoul sees digits
    // within range and does not throw. max must also fit the type of the field, since the cast to
    // long or unsigned long checks nothing.
    const auto number = [&](const char* names, const char* text, const char* help, unsigned long max,
                            auto& store) {
        return value(names, text, help, [&store](const std::string& digits) {
                   store = static_cast<std::remove_reference_t<decltype(store)>>(std::stoul(digits));
               })
            ->check(Number(max));
    };
    // names is kept as a pointer inside the callback, so it must be a string literal or something
    // else that outlives the app.
    const auto fault = [&](const char* names, const char* help, Fault::Action action) {
        value(names, "WHEN", help, [&o, action, names](const std::string& text) {
            Fault fault;
            fault.action = action;
            std::string error;
            // The point comes from the text, the action from the option. A ValidationError thrown
            // here leaves app.parse like CLI11's own errors: ParseOptions catches it and Refusal
            // passes its text on, with the option's name in front.
            if (!ParseFaultPoint(text, fault, error))
                throw CLI::ValidationError(names, error);
            // A burst repeats a reply: a byte alone has none.
            if (action == Fault::Action::Burst && fault.point == Fault::Point::Tx)
                throw CLI::ValidationError(names, "'" + text + "': tx:N names a byte, not a reply");
            // Faults of all actions share one list, in the order of the command line, so a run can
            // combine a burst with a later silence.
            o.faults.push_back(fault);
        });
    };

    // Defaults apply to options added after this call, so each such call opens a new group of the
    // help; moving an option past the next one changes its heading.
    app.option_defaults()->group("Storage");
    // The pointer is kept because --demo names this option as its requirement.
    CLI::Option* dir = value("--dir", "DIR",
                             "the device's storage folder (created when missing).\n"
                             "Without it nothing is stored: uploads are checked and\n"
                             "acknowledged, E-memories read as empty and the data\n"
                             "memory holds no file.",
                             [&o](const std::string& text) { o.dir = text; })
                           ->check(NotEmpty("the folder name"));
    // The requirement is tested once the whole line is read, so --demo may stand before --dir.
    // This is the only needs() in Define, and Refusal counts on that: its answer to a
    // RequiresError speaks of these two options.
    flag("--demo",
         "put demo content into DIR: E1.bin to E4.bin and four\n"
         "data files. Files that exist already are kept as they\nare.",
         o.demo)
        ->needs(dir);
    flag("--list-hidden",
         "list the data files whose names begin with '.' too, as\n"
         "a device may name its files (the loader must not make\nhidden files of them).",
         o.listHidden);

    app.option_defaults()->group("Port");
    value("--link", "PATH",
          "also make PATH a symbolic link to the terminal. An old\n"
          "symbolic link there is replaced, anything else is not.\nRemoved on exit.",
          [&o](const std::string& text) { o.link = text; })
        ->check(NotEmpty("the path"));
    // The check lets exactly these two lower-case words through, so the callback may take whatever
    // is not "all" as block. A third mode has to be added to the check and to the callback alike.
    value("--mode", "all|block",
          "all (default): every memory is served on one port. The\n"
          "block bootloader's ready sign 'C' is sent only when the\n"
          "PC has sent nothing for --ready-after ms after opening\n"
          "the port, since an unasked byte would spoil the E-memory\n"
          "handshake, whose first reply must be ACK. After that\n"
          "'C', STX or SOH with more bytes after it begins a block;\n"
          "an SOH that the PC follows with nothing (it awaits ACK)\n"
          "is still an E-memory wake-up.\n"
          "block: the device is the block bootloader alone: 'C' as\n"
          "soon as the PC opens the port; SOH always begins a block.",
          [&o](const std::string& text) { o.mode = text == "all" ? Options::Mode::All : Options::Mode::Block; })
        ->check(CLI::Validator(
            [](std::string& text) {
                return text == "all" || text == "block" ? std::string()
                                                        : "'" + text + "' is neither 'all' nor 'block'";
            },
            ""));
    // The defaults quoted in these texts are written by hand; those in force are the initializers
    // in Options, here readyAfterMs = 100. Change both together. The upper limit, 3600000 ms, is
    // one hour.
    number("--ready-after", "MS",
           "all mode: the silence after opening that makes the\ndevice send 'C' (default 100).", 3600000,
           o.readyAfterMs);
    number("--ready-repeat", "MS",
           "'C' again after MS of silence while the header block has\n"
           "not begun (default 3000; 0: never). 'C' is also sent\n"
           "again at once when the PC flushes its input before it\n"
           "has sent anything, since that flush discards the 'C'.",
           3600000, o.readyRepeatMs);
    // Giving 0 is the same as leaving the option out: no line is told to be the last.
    number("--last-line", "N",
           "line bootloader: answer \"f3\" (no more lines needed) to\n"
           "the N-th line of a session. Without it \"f3\" answers an\n"
           "end record (Intel HEX type 01, S7, S8 or S9) only.",
           1000000000, o.lastLine);
    // At 10 bits a byte, 9600 baud makes 960 bytes a second, a little over 1 ms for each. 0 is
    // accepted and equals the default.
    number("--baud", "RATE",
           "imitate a serial line of RATE baud, 10 bits a byte, both\n"
           "ways: what the device sends is paced, a millisecond of\n"
           "line at a time and the last byte of a reply on its own\n"
           "time, and a request counts as arrived only when its last\n"
           "byte would have come in over such a line (default: no\nimitation).",
           10000000, o.baud);
    // Adds a lower limit to a number option. It has to be attached after Number, as it is when
    // chained to number(): checks run in the order they were added and stop at the first refusal,
    // so stoul here does not meet "abc" or an overflow.
    const auto atLeastOne = [](const char* what) {
        return CLI::Validator(
            [what](std::string& text) { return std::stoul(text) < 1 ? std::string(what) : std::string(); }, "");
    };
    // 0 is refused because 0 in the field already stands for no adapter; leaving the option out is
    // the way to have none.
    number("--adapter-latency", "MS",
           "imitate a USB serial adapter between the line and the\n"
           "PC: what the device sends is held until MS (1 to 255,\n"
           "as the adapter's latency timer) have passed since the\n"
           "first byte held, or until --adapter-packet bytes are\n"
           "held, and then passed on at once (default: no adapter).",
           255, o.adapterLatencyMs)
        ->check(atLeastOne("the latency timer runs 1 to 255 ms"));
    // Takes effect only together with --adapter-latency, as PcWriter creates its adapter only when
    // the latency is above 0.
    number("--adapter-packet", "N",
           "the adapter's packet: N bytes held go at once (default\n62, 1 to 4096).", 4096, o.adapterPacket)
        ->check(atLeastOne("a packet holds 1 byte or more"));

    app.option_defaults()->group("Faults (each may be given more than once; they act in every session)");
    fault("--silent-at",
          "from WHEN on send nothing more until the PC closes the\n"
          "port (at tx:N the reply is cut before its N-th byte).",
          Fault::Action::Silent);
    // The wrong form is prepared along with the reply: Reply::Control puts NAK in the first byte,
    // Reply::Data inverts the byte at a given offset, so that 0x41 becomes 0xBE.
    fault("--wrong-at",
          "send a wrong reply at WHEN: ACK and \"ACK C\" become NAK\n"
          "(0x15) in their first byte, 'C' becomes NAK, \"f1\"/\"f3\"\n"
          "become \"f2\", a data frame, list entry or record gets its\n"
          "first data byte inverted. At tx:N the N-th byte sent is\n"
          "inverted; at rx:N the first reply after the N-th byte\nreceived is wrong.",
          Fault::Action::Wrong);
    fault("--hangup-at",
          "at WHEN close the pseudo-terminal (the PC sees the port\n"
          "go away, as when a cable is pulled) and end with status\n"
          "0. Replies already queued are sent first.",
          Fault::Action::HangUp);
    fault("--burst-at",
          "send the reply at WHEN several times over at once, as a\n"
          "device that repeats itself does: the PC asked for one, the\n"
          "rest come unasked. At rx:N the first reply after the N-th\n"
          "byte received. With --silent-at a later step: a burst\n"
          "that stands in for the replies that never come.",
          Fault::Action::Burst);
    // The count includes the regular reply, so 1 would be no burst at all and is refused like 0.
    number("--burst-count", "N", "the reply of a burst N times in all (default 8, 2 to\n1000).", 1000,
           o.burstCount)
        ->check(CLI::Validator(
            [](std::string& text) {
                return std::stoul(text) < 2 ? std::string("a burst is 2 replies or more") : std::string();
            },
            ""));
    number("--split", "BYTES", "send every reply in pieces of at most BYTES bytes ...", 1000000, o.split);
    number("--split-pause", "MS", "... with MS of silence between them (default 20).", 3600000,
           o.splitPauseMs);

    app.option_defaults()->group("Messages");
    value("--log", "FILE", "also write every message to FILE",
          [&o](const std::string& text) { o.logFile = text; });
    flag("-v,--verbose", "also log every reply and every byte received", o.verbose);
    // These flags only set fields, so parsing goes on after them and the caller acts on them.
    // "--help --bogus" still makes ParseOptions return false, with options.help already true.
    flag("-h,--help", "show this text and end", o.help);
    flag("-V,--version", "show the program's version and end", o.version);
}

// CLI11's refusals, in the device's words.
std::string Refusal(const CLI::App& app, const CLI::Error& failure)
{
    // Failures are told apart by type and then by CLI11's wording, so a change of that wording
    // needs new patterns here. Whatever matches nothing is returned as it came, which is how the
    // validators' own reasons reach the user.
    const std::string what = failure.what();
    if (dynamic_cast<const CLI::RequiresError*>(&failure))
        return "--demo needs --dir: the demo content goes into the storage folder";
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&failure))
    {
        // "--dir: 1 required TEXT missing", "demo was given a disallowed flag override".
        if (what.find(" required ") != std::string::npos)
            return "option " + what.substr(0, what.find(':')) + " needs a value";
        // CLI11 gives the flag's name without dashes here. For "--demo=no" the first word is
        // "demo", "--demo" is found in the first round, and the result is "option --demo takes no
        // value". The second round is for one-letter names.
        const std::string name = what.substr(0, what.find(' '));
        for (const char* dashes : {"--", "-"})
            if (const CLI::Option* option = app.get_option_no_throw(dashes + name))
                return "option " + option->get_name() + " takes no value";
    }
    return what;
}
} // namespace

// options should come in with its defaults, since only the fields of options given are written.
// error is left untouched on success.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error)
{
    CLI::App app;
    Define(app, options);
    // "--dir=" gives an empty value, which CLI11 would read as no value at all.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // "--dir=" becomes the two arguments "--dir" and "", so the empty text reaches NotEmpty
        // and is refused there. The length test leaves out "--=", which names no option. A flag
        // takes no value, so "--demo=" leaves the "" over and ends as an unexpected argument.
        const bool emptyValue = arg.size() > 3 && arg.compare(0, 2, "--") == 0 && arg.back() == '=';
        args.push_back(emptyValue ? arg.substr(0, arg.size() - 1) : arg);
        if (emptyValue)
            args.emplace_back();
    }
    // This overload of parse wants the last argument first, because CLI11 takes them off the back.
    // In command line order "--dir x" would be read as x followed by a --dir without a value.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try
    {
        app.parse(reversed);
    }
    catch (const CLI::Error& failure)
    {
        error = Refusal(app, failure);
        return false;
    }
    // After "--" nothing is an option, and nothing is taken.
    std::vector<std::string> extras = app.remaining();
    // The separator itself can be among the leftovers; without this a lone "--" would be reported
    // as an unknown option.
    extras.erase(std::remove(extras.begin(), extras.end(), "--"), extras.end());
    if (extras.empty())
        return true;
    // Only the first leftover is named. The length test makes a lone "-" an argument: "-x" gives
    // "unknown option -x", while "-" gives "unexpected argument '-'".
    const std::string& first = extras.front();
    error = first.size() > 1 && first[0] == '-' ? "unknown option " + first
                                                 : "unexpected argument '" + first + "'";
    return false;
}

std::string UsageText()
{
    // Define binds its callbacks to an Options object, so it needs one although nothing is parsed.
    // Declared before the app, it is also destroyed after it.
    Options unused;
    CLI::App app;
    Define(app, unused);
    return app.help();
}
