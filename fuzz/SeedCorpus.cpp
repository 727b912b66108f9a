// Writes the seed corpus of every fuzz target into DIR/<target>/ (fuzz/corpus in the repository):
// the sessions of the protocol, device and settings tests, and a device server's greeting, in
// each target's input format.
//   fuzz-seeds DIR
#include "fuzz/support/ScriptedChannel.h"
#include "fuzz/support/Wire.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace wire;
namespace fs = std::filesystem;

namespace
{
// Not among the names taken from wire, so it is defined here; the upload seeds use it as the
// device's refusal.
constexpr char NAK = 0x15;

// A device's script for ScriptedChannel.
class Script
{
public:
    // Appends one answer, its length first. A length below kLoop takes one byte; from there on
    // that byte could read as a mark, so kLong and a two-byte length, high byte first, replace it:
    // 300 bytes are announced as kLong, 0x01, 0x2C. With 16 bits of length, an answer may hold at
    // most 65535 bytes.
    Script& In(const std::string& bytes)
    {
        if (bytes.size() < ScriptedChannel::kLoop)
            m_bytes += static_cast<char>(bytes.size());
        else
        {
            m_bytes += static_cast<char>(ScriptedChannel::kLong);
            m_bytes += static_cast<char>(bytes.size() >> 8);
            m_bytes += static_cast<char>(bytes.size() & 0xFF);
        }
        m_bytes += bytes;
        return *this;
    }
    Script& Silence() { return Mark(ScriptedChannel::kSilence); }
    Script& Hangup() { return Mark(ScriptedChannel::kHangup); }
    Script& Loop() { return Mark(ScriptedChannel::kLoop); }
    // The reference points into the Script, so on a temporary it holds only until the end of the
    // full expression; the callers append it to another string at once.
    const std::string& Bytes() const { return m_bytes; }

private:
    // A mark is a single byte with neither length nor content, so its place among the answers is
    // all that it tells.
    Script& Mark(std::uint8_t mark)
    {
        m_bytes += static_cast<char>(mark);
        return *this;
    }
    std::string m_bytes;
};

// Switches, then time-outs: order 30 ms, write or read 70 ms, as the protocol tests have them.
std::string Head(std::uint8_t switches)
{
    return std::string(1, static_cast<char>(switches)) + '\x43';
}
constexpr std::uint8_t kRepeat = 1;

// The length is two bytes, high byte first, so 65535 bytes is the limit. Where a target wants a
// one-byte length, callers drop the high byte with substr(1), which holds only for contents below
// 256 bytes.
std::string Sized(const std::string& bytes)
{
    return std::string{static_cast<char>(bytes.size() >> 8), static_cast<char>(bytes.size() & 0xFF)} + bytes;
}

// As 29 is odd, any 256 bytes in a row hold each byte value once, control characters and 0xFF
// included. The same size and seed give the same bytes on every run.
std::string Pattern(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 29 + seed) & 0xFF);
    return bytes;
}

std::string Frame(const std::string& payload)
{
    return Ch(STX) + payload + Ch(ETX);
}

// A list entry is always 13 bytes: the name padded with blanks, or cut, to 8, then a 5-character
// number. "POM001" gets two blanks before the number field.
std::string Entry(const std::string& name)
{
    std::string entry = name;
    entry.resize(8, ' ');
    return entry + "    3";
}

// Records have no separator, only their fixed width of 25, so longer text is cut to keep the
// following records in place.
std::string Header(const std::string& text)
{
    std::string record = text;
    record.resize(25, ' ');
    return record;
}

// Five records, 125 bytes in all, with the count in the third. The count is free text and need not
// match the measurements that a seed appends.
std::string Headers(const std::string& count)
{
    return Header("Device QL-7") + Header("Liczno pomiarow:") + Header(count) + Header("Pomiary") +
           Header("Nr  Wartosc");
}

// Each record is 11 characters and a line feed, numbered from 1; a count of 0 gives an empty
// string.
std::string Measurements(int count)
{
    std::string records;
    for (int i = 1; i <= count; ++i)
    {
        std::string record = "M" + std::to_string(i);
        record.resize(11, ' ');
        records += record + '\n';
    }
    return records;
}

// Lines differ in length and letter so that a lost or repeated one shows: the first three hold 8
// 'A', 13 'B' and 18 'C' after the colon. Lengths run from 8 to 43 and start over after eight
// lines.
std::string Lines(std::size_t count)
{
    std::string lines;
    for (std::size_t i = 0; i < count; ++i)
        lines += ":" + std::string(8 + (i * 5) % 40, static_cast<char>('A' + i % 26)) + "\r\n";
    return lines;
}

// The PC's bytes for the device target: 0xFF escaped, pauses where a frame must end.
std::string Pc(const std::string& bytes)
{
    std::string out;
    for (char c : bytes)
    {
        out += c;
        if (c == '\xFF')
            out += '\0';
    }
    return out;
}
// Events for the device target, told from data by the non-zero byte after 0xFF. They must be added
// outside Pc(), which would turn kPause into FF 00 01, a data byte 0xFF followed by 0x01.
const std::string kPause = "\xFF\x01", kReopen = "\xFF\x02", kFlushed = "\xFF\x03", kTime = "\xFF\x04";

// Each seed becomes one file, DIR/<target>/seed-<name>. A name must be unique within its target,
// since a later Put replaces the earlier file.
class Corpus
{
public:
    explicit Corpus(std::string dir) : m_dir(std::move(dir)) {}
    void Put(const std::string& target, const std::string& name, const std::string& bytes)
    {
        const fs::path folder = fs::path(m_dir) / target;
        fs::create_directories(folder);
        // Binary mode keeps line ends and control bytes as given; the prefix sets these files
        // apart from others in the folder.
        std::ofstream(folder / ("seed-" + name), std::ios::binary) << bytes;
    }

private:
    std::string m_dir;
};

void Uploads(Corpus& corpus)
{
    const std::string ack = Ch(ACK);
    corpus.Put("upload_ememory", "payload", Head(0) + Sized("payload") + Script().In(ack).In(ack).In(ack).Bytes());
    std::string image = Pattern(300, 3);
    // The last data byte equals the frame's end mark, so a reader that stops at the first ETX
    // would lose its place.
    image.back() = ETX;
    // 300 bytes need a frame of 256 and one of 44, hence four ACKs where the short payload above
    // has three.
    corpus.Put("upload_ememory", "two-frames-E2",
               Head(1 << 2) + Sized(image) + Script().In(ack).In(ack).In(ack).In(ack).Bytes());
    corpus.Put("upload_ememory", "frame-refused", Head(0) + Sized("abc") + Script().In(ack).In(ack).In(Ch(NAK)).Bytes());
    corpus.Put("upload_ememory", "selection-hangup", Head(0) + Sized("abc") + Script().In(ack).Hangup().Bytes());

    const std::string f1 = "f1\r\n", f2 = "f2\r\n", f3 = "f3\r\n";
    const std::uint8_t raw = 1 << 2;
    corpus.Put("upload_lines", "three-lines", Head(raw) + Sized(Lines(3)) + Script().In(f1).In(f1).In(f1).Bytes());
    corpus.Put("upload_lines", "f3-early", Head(raw) + Sized(Lines(5)) + Script().In(f1).In(f3).Bytes());
    corpus.Put("upload_lines", "again-then-taken",
               Head(raw) + Sized(Lines(2)) + Script().In(f2).In(f1).In("x").In(f1).Bytes());
    corpus.Put("upload_lines", "refused-thrice", Head(raw) + Sized(Lines(1)) + Script().In(f2).In(f2).In(f2).Bytes());
    corpus.Put("upload_lines", "last-line-cut", Head(raw) + Sized(":00\r\n:01") + Script().In(f1).Bytes());
    corpus.Put("upload_lines", "hex-text",
               Head(0) + Sized(":0100000041BE\n:00000001FF\n") + Script().In(f1).In(f3).Bytes());

    // Pace 1 ms; no name from the input unless said.
    const std::string ready = ack + "C";
    // The pace index 0, a name length of 0, then the image. The zeros are added as characters
    // because a literal would end at the first of them.
    const std::string fw = std::string(1, '\0') + '\0' + Sized("firmware");
    // The answers follow the upload's steps: 'C' to start, ACK and 'C' to the header block, ACK to
    // the single data block, ACK and 'C' to EOT, ACK to the end block.
    corpus.Put("upload_blocks", "firmware",
               Head(0) + fw + Script().In("C").In(ready).In(ack).In(ready).In(ack).Bytes());
    // The extra "CC" is there to be drained before the header block goes out, and the silence ends
    // the draining. The two single ACKs that follow the header's answer belong to the two data
    // blocks.
    corpus.Put("upload_blocks", "two-blocks-queued-c",
               Head(0) + std::string(1, '\0') + '\0' + Sized(Pattern(1500, 9)) +
                   Script().In("C").In("CC").Silence().In(ready).In(ack).In(ack).In(ready).In(ack).Bytes());
    // Pace index 3 selects 200 ms in the target's table.
    corpus.Put("upload_blocks", "nak-every-200ms",
               Head(kRepeat) + std::string(1, '\3') + '\0' + Sized("firmware") + Script().Loop().In(Ch(NAK)).Bytes());
    corpus.Put("upload_blocks", "eot-refused",
               Head(0) + fw + Script().In("C").In(ready).In(ack).In(Ch(NAK)).Bytes());
    corpus.Put("upload_blocks", "latin1-name",
               Head(1 << 2) + '\0' + Sized(std::string("fw\xE9.bin")).substr(1) + Sized("data") +
                   Script().In("C").In(ready).In(ack).In(ready).In(ack).Bytes());
}

void Downloads(Corpus& corpus)
{
    const std::string ack = Ch(ACK), etb = Ch(ETB);
    const std::uint8_t existed = 1 << 2;
    corpus.Put("download_ememory", "frames-then-etb",
               Head(0) + Script().In(ack).In(ack).In(Frame("abc")).In(Frame("de")).In(etb).Bytes());
    corpus.Put("download_ememory", "full-frame-E3",
               Head(2 << 3) + Script().In(ack).In(ack).In(Frame(Pattern(256, 7))).In(etb).Bytes());
    corpus.Put("download_ememory", "empty-memory", Head(existed) + Script().In(ack).In(ack).In(etb).Bytes());
    corpus.Put("download_ememory", "silence-after-frame",
               Head(existed) + Script().In(ack).In(ack).In(Frame("abc")).Silence().Bytes());
    // The literal is split after \x02 because a hex escape takes in every hex digit that follows,
    // here "abc".
    corpus.Put("download_ememory", "frame-cut-by-pause",
               Head(existed) + Script().In(ack).In(ack).In("\x02" "abc").In("d\x03").In(etb).Bytes());

    const std::uint8_t named = 1 << 3;
    // A zero name length. The named seed below puts a one-byte length and the name in the same
    // place.
    const std::string log = std::string(1, '\0');
    corpus.Put("download_data", "count-2", Head(0) + log + Script().In(Headers("2") + Measurements(2)).Bytes());
    // The count says 0 although two records follow, so the count alone does not tell where the
    // data ends.
    corpus.Put("download_data", "count-0-until-silence",
               Head(existed) + log + Script().In(Headers("0") + Measurements(2)).Bytes());
    corpus.Put("download_data", "hangup-before-count",
               Head(existed) + log + Script().In(Header("Device") + Header("Liczno")).Hangup().Bytes());
    corpus.Put("download_data", "garbage", Head(0) + log + Script().In(std::string(300, 'Z')).Bytes());
    corpus.Put("download_data", "named-count-1",
               Head(named) + Sized("POM\xE9" "1.txt").substr(1) + Script().In(Headers("1") + Measurements(1)).Bytes());

    corpus.Put("file_list", "two-entries", Head(0) + Script().In(Entry("POM001") + Entry("SERIA3")).Bytes());
    corpus.Put("file_list", "silence", Head(0));
    corpus.Put("file_list", "entries-then-hangup", Head(0) + Script().In(Entry("POM001") + Entry("SERIA3")).Hangup().Bytes());
    corpus.Put("file_list", "echo", Head(0) + Script().In("OSK\r\n").Bytes());
    corpus.Put("file_list", "pauses-between",
               Head(0) + Script().In(Entry("POM001")).Silence().Silence().In(Entry("../x")).In(Entry("PUSTY")).Bytes());
    corpus.Put("file_list", "endless", Head(kRepeat) + Script().Loop().In(Entry("AGAIN")).Bytes());
}

void Texts(Corpus& corpus)
{
    // Beside a plain string these try the number rule and the field split. "8x" reads as 8, "0x10"
    // as 0, and 99999999999 is held at 2147483647. In the fourth, the last field is the rest,
    // "3;4;5", and reads as 3. In the last, 264 data bits and 258 stop bits exceed a byte and
    // become 0 and 1 in the line settings.
    const char* const params[] = {
        "COM;com1;9600;8;0;1;0;0;1000;15000;2000",
        "COM;\\\\.\\com10;    9600;8x;1;2; 1;1;1000ms;0x10;99999999999",
        "COM;;;;;;;;;;",
        "COM;com2;1200;8;0;1;0;0;1;2;3;4;5",
        "USB;com1;9600;8;0;1;0;0;1000;15000;2000",
        "COM;com1;115200;264;0;258;-1;11;-20;2147483648;-2147483649",
    };
    int n = 0;
    for (const char* text : params)
        corpus.Put("interface_params", std::to_string(++n), text);

    // Key number, value length, value: blanks, variables, backslashes, quotes, line ends.
    const std::pair<int, std::string> values[] = {
        {5, "  57600"}, {11, "dl$HOME"}, {12, "C:\\data\\lists"}, {0, "E3"},
        {11, "/data/with trailing "}, {12, "a\nb\tc\"d\"\r"}, {13, "/dev/serial/by-id/usb-x"},
        {12, "\"quoted\" \\$(HOME) %HOME%"}, {4, ""},
    };
    std::string settings;
    n = 0;
    for (const auto& [key, value] : values)
    {
        // The length is one byte, so a value may hold at most 255 bytes. An empty value still
        // writes its key.
        const std::string one = std::string(1, static_cast<char>(key)) + static_cast<char>(value.size()) + value;
        corpus.Put("settings_store", std::to_string(++n), one);
        settings += one;
    }
    // All pairs in one input: keys 11 and 12 come up more than once, so the value written last
    // must win.
    corpus.Put("settings_store", "all", settings);

    // A beginning (0: none, 1: "list"), then arguments separated by '|', which the target sees as
    // zero bytes.
    const char* const lines[] = {
        "\0upload|--memory|Bootloader QL series|firmware.bin",
        "\0--port|COM12|upload|--memory=E1|--rtscts=off|--xonxoff|image.bin|--baud|115200",
        "\0fetch|--dir|d|--|-odd|--port=x",
        "\0list|--port=./tty|--parity|EVEN|-q",
        "\0download|--memory|E2|--order-timeout|200|e2-backup.bin",
        "\0ports|--help",
        "\1--baud|50|--data-bits|5|--stop-bits|2|--parity|space|--read-timeout|2147483647",
        "\1--write-timeout=0|--port|/dev/ttyUSB0|--trace|t.log|--xonxoff=on|--no-rtscts",
    };
    n = 0;
    for (const char* text : lines)
    {
        // The beginning's byte may be zero: the text goes on after it.
        std::string line = std::string(1, text[0]) + (text + 1);
        // The texts are read as C strings, which a zero byte would end; hence '|' in the table,
        // turned into zeros only here. No argument can therefore contain a '|' itself.
        for (char& c : line)
            if (c == '|')
                c = '\0';
        corpus.Put("cli_options", std::to_string(++n), line);
    }
}

void Device(Corpus& corpus)
{
    const std::uint8_t block = 1, noStorage = 16;
    std::string image = Pattern(300, 3);
    image.back() = ETX;
    corpus.Put("devsim_session", "ememory-upload",
               std::string(1, '\0') + Pc(Ch(SOH) + "E2\r") + kPause + Pc(Frame(image.substr(0, 256))) + kPause +
                   Pc(Frame(image.substr(256))) + kPause + Pc(Ch(ETB)));
    corpus.Put("devsim_session", "ememory-download",
               std::string(1, '\0') + Pc(Ch(ENQ) + "E3\r" + Ch(ACK) + Ch(ACK) + Ch(ACK) + Ch(ACK)));
    corpus.Put("devsim_session", "blocks",
               std::string(1, static_cast<char>(block)) +
                   Pc(HeaderBlock("fw.bin") + DataBlocks(Pattern(1100, 5))[0] + DataBlocks(Pattern(1100, 5))[1] +
                      Ch(EOT) + EndBlock()));
    corpus.Put("devsim_session", "lines",
               std::string(1, static_cast<char>(2 << 1)) + ":0100000041BE\r\nS104000041BA\r\n:00000001FF\r\n");
    corpus.Put("devsim_session", "list-and-file", std::string(1, '\0') + "OSK\r\n" + kPause + "OKOPOM001.txt\r\n");
    corpus.Put("devsim_session", "events",
               std::string(1, static_cast<char>(noStorage)) + kTime + "C" + kFlushed + kReopen + Pc(Ch(SOH)) + "E9\r" +
                   kTime + Pc(Ch(ETB)));
}

// What a serial device server sends at connect and in answer to the line settings (as ser2net
// does, answers out of order), cut into chunks that split IAC sequences.
void Server(Corpus& corpus)
{
    const std::string greeting = "\xFF\xFB\x03\xFF\xFD\x03\xFF\xFB\x01\xFF\xFE\x01\xFF\xFD\x00\xFF\xFB\x00\xFF\xFD\x2C";
    // Wraps a payload as a Telnet subnegotiation of option 44, the serial port option of RFC 2217.
    // It does not double 0xFF, so a payload must not contain that byte.
    const auto sub = [](const std::string& payload) { return "\xFF\xFA\x2C" + payload + "\xFF\xF0"; };
    const std::string answers = sub("\x6B\x00") + sub(std::string("\x65\x00\x01\xC2\x00", 5)) + sub("\x70\x03") +
                                sub("\x66\x08") + sub("\x67\x01") + sub("\x68\x01") + sub("\x69\x01");
    // The doubled 0xFF stands for one data byte 0xFF, and the subnegotiation sits between data
    // bytes that must come out joined.
    const std::string data = "C\xFF\xFFOK\r\n" + sub("\x6B\x30") + "\x06";
    // Each chunk follows its length byte, so size must be 1 to 255; with 0 the loop would not
    // advance. Seven bytes cut by 3 give lengths 3, 3 and 1.
    const auto chunks = [](const std::string& stream, std::size_t size) {
        std::string out;
        for (std::size_t at = 0; at < stream.size(); at += size)
        {
            const std::string chunk = stream.substr(at, size);
            out += static_cast<char>(chunk.size()) + chunk;
        }
        return out;
    };
    // Choice 3 is 115200 baud in the target's table, with no parity, one stop bit and no flow
    // control; the baud answer above carries the same number, 00 01 C2 00.
    const std::string at115200 = std::string(1, '\x03');
    corpus.Put("telnet_stream", "whole", at115200 + chunks(greeting + answers + data, 255));
    corpus.Put("telnet_stream", "split", at115200 + chunks(greeting + answers + data, 3));
    // The server declines option 44 both ways. Cut by 2, the second sequence is split right after
    // its 0xFF.
    corpus.Put("telnet_stream", "refused", at115200 + chunks("\xFF\xFC\x2C\xFF\xFE\x2C", 2));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: fuzz-seeds DIR\n");
        return 2;
    }
    // The groups write to different targets, so their order does not matter.
    Corpus corpus(argv[1]);
    Uploads(corpus);
    Downloads(corpus);
    Texts(corpus);
    Device(corpus);
    Server(corpus);
    return 0;
}
