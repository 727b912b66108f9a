// The parts behind a run's output, in-process: port labels and per-port files, the bar's fit,
// the board's rows, the sentence after a failed upload.
#include "cli/OutputBoard.h"
#include "cli/PortLabels.h"
#include "cli/ProgressDisplay.h"
#include "cli/RunReport.h"
#include "transfer/UploadEnd.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <memory>

namespace
{
TEST(CliPortLabels, ShortUniqueNamesAndTheFileOfEachPort)
{
    EXPECT_EQ(PortLabels({"com5", "\\\\.\\com12", "/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI-if00",
                          "/dev/pts/3", "/other/pts/3", "/x/ttyUSB0"}),
              (std::vector<std::string>{"COM5", "COM12", "ttyUSB0", "usb-FTDI-if00", "3", "3-2",
                                        "ttyUSB0-2"}));
    // Without a placeholder the label goes before the last extension, so a.tar.gz becomes
    // a.tar.COM5.gz. A dot in a folder name or at the start of a file name does not begin an
    // extension, and the label is then appended at the end. With {port} in the path each
    // occurrence is replaced and nothing else is added.
    const std::pair<const char*, const char*> paths[] = {
        {"e2-backup.bin", "e2-backup.COM5.bin"},
        {"e2-backup", "e2-backup.COM5"},
        {"dir.d/e2", "dir.d/e2.COM5"},
        {"dir/.hidden", "dir/.hidden.COM5"},
        {"a.tar.gz", "a.tar.COM5.gz"},
        {"{port}/e2.bin", "COM5/e2.bin"},
        {"x-{port}-{port}.bin", "x-COM5-COM5.bin"},
    };
    for (const auto& [given, expected] : paths)
        EXPECT_EQ(PerPortPath(given, "COM5"), expected) << given;
    // Only a placeholder in the folder part counts. One in the file name gives false, just as a
    // path without any does.
    EXPECT_TRUE(PlaceholderInFolder("out/{port}/POM001.txt"));
    EXPECT_FALSE(PlaceholderInFolder("out/POM001-{port}.txt"));
    EXPECT_FALSE(PlaceholderInFolder("POM001.txt"));
}

TEST(CliProgressFit, NoLineIsWiderThanTheTerminal)
{
    ProgressSnapshot s;
    s.percent = 45;
    s.bytes = 123456;
    s.seconds = 12;
    // The sweep starts at 0 columns, where only an empty string satisfies the limit, and passes
    // through the widths at which the bar, the figures and the label each stop fitting.
    for (const std::string& label : {std::string("upload"), std::string("ttyUSB0-2: POM001")})
        for (int columns = 0; columns <= 90; ++columns)
            EXPECT_LE(FitProgressLine(label, s, columns).size(), static_cast<std::size_t>(columns))
                << label << " " << columns;
    // Wide enough: all of it, the bar at its full width.
    EXPECT_EQ(FitProgressLine("upload", s, 100), "upload " + FormatProgressBar(s));
    // Narrower: the bar shrinks before any figure goes.
    const std::string narrow = FitProgressLine("upload", s, 58);
    // The whole line would take 72 characters: 7 for the label and its space, 26 for the bar with
    // its brackets, 1 space and 38 for the figures. At 58 the missing 14 must come out of the bar,
    // so the label, the opening bracket and all the figures are still there.
    EXPECT_NE(narrow.find(FormatProgressFigures(s)), std::string::npos) << narrow;
    EXPECT_EQ(narrow.rfind("upload [", 0), 0u) << narrow;
}

// A tiny terminal: enough of the control sequences the board uses to see what the screen shows.
std::vector<std::string> Screen(const std::string& stream)
{
    // There is one line from the start, so row is a valid index before anything is read. Each
    // branch keeps it so: a newline adds a line when needed, moving up stops at 0, and J cuts the
    // lines to row + 1.
    std::vector<std::string> lines(1);
    std::size_t row = 0, column = 0;
    for (std::size_t i = 0; i < stream.size(); ++i)
    {
        const char c = stream[i];
        if (c == '\r')
            column = 0;
        else if (c == '\n')
        {
            // A newline inside the drawn area only steps onto the row already there. A new row is
            // added just at the bottom, which is how redrawn rows keep their number.
            if (++row == lines.size())
                lines.emplace_back();
            column = 0;
        }
        else if (c == '\033' && i + 1 < stream.size() && stream[i + 1] == '[')
        {
            // Reads the decimal count between the bracket and the letter: ESC[12A gives 12, and
            // ESC[K leaves it 0. If the stream stops inside a sequence, indexing a const string at
            // its size yields a null character, which ends the digit loop.
            std::size_t end = i + 2;
            int count = 0;
            while (std::isdigit(static_cast<unsigned char>(stream[end])))
                count = count * 10 + (stream[end++] - '0');
            const char op = stream[end];
            // A missing count means one row. The step is limited to the current row because row is
            // unsigned and would wrap around above the top.
            if (op == 'A')
                row -= std::min<std::size_t>(row, static_cast<std::size_t>(count ? count : 1));
            else if (op == 'K')
                lines[row].resize(std::min(lines[row].size(), column));
            else if (op == 'J')
            {
                // Erases from the cursor to the end of the screen: first the rest of this row,
                // then the rows below it. The min keeps resize from padding a row that is shorter
                // than the cursor's column.
                lines[row].resize(std::min(lines[row].size(), column));
                lines.resize(row + 1);
            }
            // Leaves i on the sequence's letter; the loop's own increment then steps past it.
            i = end;
        }
        else
        {
            // Writing beyond the end of a row fills the gap with spaces. Writing inside it
            // overwrites one cell and leaves the rest, so the tail of a longer earlier drawing
            // stays visible unless it was erased.
            if (lines[row].size() <= column)
                lines[row].resize(column + 1, ' ');
            lines[row][column++] = c;
        }
    }
    // The newline that ends the last row opens an empty one, which is not part of what the tests
    // compare.
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

TEST(CliOutputBoard, RowsAreRedrawnInPlaceBelowEveryMessage)
{
    // The files are declared outside the block, so they outlive the board and are read only after
    // it has been destroyed.
    FilePtr err(std::tmpfile()), out(std::tmpfile());
    {
        OutputBoard board(ProgressStyle::Bar, err.get(), out.get(), true);
        const int a = board.AddRow(), b = board.AddRow(), c = board.AddRow();
        board.DrawRow(a, "COM5: upload [#...] 10%");
        board.DrawRow(b, "COM6: upload [....]  0%");
        // Arrives while two rows are on screen. It must end up above them, and they must be drawn
        // again beneath it.
        board.Message("mirolan-cli: COM6: upload failed: SOH error");
        board.DrawRow(a, "COM5: upload [##..] 50%");
        board.DrawRow(c, "COM7: upload [###.] 75%");
        board.DrawRow(a, "COM5: upload [###.] 75%");
        // Ends the top row while the two below it are still live; it keeps its place and its last
        // text.
        board.EndRow(a);
        board.Close();
        // After Close there are no live rows to stay above, so this message lands below them.
        board.Message("PORT  RESULT");
    }
    // The rows stand in the order of AddRow, each with its last text only.
    EXPECT_EQ(Screen(Contents(err.get())),
              (std::vector<std::string>{"mirolan-cli: COM6: upload failed: SOH error",
                                        "COM5: upload [###.] 75%", "COM6: upload [....]  0%",
                                        "COM7: upload [###.] 75%", "PORT  RESULT"}));
    EXPECT_EQ(Contents(out.get()), "");
}

TEST(CliOutputBoard, OneTransferAfterAnotherEachKeepsItsLine)
{
    FilePtr err(std::tmpfile());
    {
        OutputBoard board(ProgressStyle::Bar, err.get(), nullptr);
        for (const char* name : {"POM001", "POM002"})
        {
            // The total of 0 means the size is unknown, so the percentage can come only from the
            // calls to Percent.
            ProgressDisplay display(board, board.AddRow(), name, 0);
            display.Percent(40);
            display.Percent(100); // said before the end is known: not shown
            // Passes true for POM001 and false for POM002. Bytes was never called, so the 2.0 KiB
            // on both lines comes from the 2048 given here.
            display.Finish(std::string(name) == "POM001", 2048);
            board.Message(std::string(name) + " done");
        }
    }
    const std::vector<std::string> screen = Screen(Contents(err.get()));
    ASSERT_EQ(screen.size(), 4u) << Contents(err.get());
    // Searching backwards from position 0 makes this a prefix test; what follows the prefix may
    // depend on the time taken. On the failed line below, 40 % of 24 cells is 9.6, drawn as 9.
    EXPECT_EQ(screen[0].rfind("POM001 [########################] 100%  2.0 KiB", 0), 0u) << screen[0];
    EXPECT_EQ(screen[1], "POM001 done");
    // The one that failed stops where the protocol last was, short of 100 %, with no time left
    // to tell.
    EXPECT_EQ(screen[2].rfind("POM002 [#########...............]  40%  2.0 KiB", 0), 0u)
        << screen[2];
    EXPECT_EQ(screen[2].find("left"), std::string::npos) << screen[2];
}

// Whatever bytes a path or a device name holds, the document stays valid JSON.
TEST(CliJson, NamesBecomeUtf8AndBadBytesOfAPathAreReplaced)
{
    PortOutcome port;
    // A lone 0xff is never valid UTF-8. In a path or port name such a byte becomes U+FFFD, which
    // is ef bf bd in UTF-8.
    port.port = "/dev/ttyUSB\xff";
    port.label = "ttyUSB\xff";
    port.status = 1;
    port.error = "fetch failed: 'out\xfe' ...";
    FileOutcome file;
    // A device's file name is read as Latin-1 instead: each e9 byte becomes c3 a9, so no character
    // is lost. The path below mixes a bad byte with valid UTF-8, and only the bad byte may change.
    file.name = "\xe9t\xe9";
    file.path = "out\xfe/\xc3\xa9t\xc3\xa9.txt";
    file.result = FileOutcome::Result::Failed;
    port.files.push_back(file);
    // The parser throws on malformed UTF-8, so getting past this line is already part of the
    // check.
    const nlohmann::json doc = nlohmann::json::parse(RunJson("fetch", "", {port}, 1));
    const nlohmann::json& row = doc["ports"][0];
    EXPECT_EQ(row["port"], "/dev/ttyUSB\xef\xbf\xbd");
    EXPECT_EQ(row["result"], "failed");
    EXPECT_EQ(row["device"], nullptr);
    EXPECT_EQ(row["files"][0]["name"], "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(row["files"][0]["path"], "out\xef\xbf\xbd/\xc3\xa9t\xc3\xa9.txt");
    EXPECT_FALSE(row.contains("file")) << "fetch names its files one by one";

    const nlohmann::json list =
        nlohmann::json::parse(ListJson(PortOutcome{}, 26, {"POM001", "\x01\xff"}));
    EXPECT_EQ(list["files"][1], "\x01\xc3\xbf");
    EXPECT_EQ(list["device_answered"], true);
}

// A fast transfer moves through every percentage within a few milliseconds: the terminal gets
// no more than ten drawings a second of it (counted against the time it really took), and the
// last one all the same.
TEST(CliProgressDisplay, ATerminalIsRedrawnAtMostTenTimesASecond)
{
    FilePtr err(std::tmpfile());
    const auto start = std::chrono::steady_clock::now();
    {
        OutputBoard board(ProgressStyle::Bar, err.get(), nullptr);
        ProgressDisplay display(board, board.AddRow(), "upload", 100000);
        // 1001 reports, enough to pass through every percentage from 0 up.
        for (std::uint64_t bytes = 0; bytes <= 100000; bytes += 100)
            display.Bytes(bytes);
        display.Finish(true);
    }
    // The clock started before the board was made, so every drawing falls inside this span. The
    // division rounds down: 250 ms gives 2 tenths, which allows 4 drawings.
    const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count() /
                        100;
    const std::string text = Contents(err.get());
    std::size_t drawings = 0;
    // Counts each erase-to-end-of-line sequence as one drawing.
    for (std::size_t at = text.find("\033[K"); at != std::string::npos;
         at = text.find("\033[K", at + 1))
        ++drawings;
    // The first drawing, one a tenth of a second, the last.
    EXPECT_LE(drawings, static_cast<std::size_t>(tenths) + 2) << text;
    EXPECT_NE(Screen(text).back().find("100%  97.7 KiB"), std::string::npos) << text;
}

TEST(CliUploadEnd, TheSentenceFitsAnyBuffer)
{
    // The flag tells whether the memory was touched. When it was not, the byte counts do not
    // appear in the sentence.
    EXPECT_EQ(UploadEndText("E2", true, 3584, 4096),
              "E2 holds a partial image (3584 of 4096 bytes): run the upload again");
    EXPECT_EQ(UploadEndText(ShownMemory("Bootloader QL series"), false, 0, 4096),
              "\"Bootloader QL series\" was not touched");
    // The largest 64-bit value, 20 digits long, must come out whole.
    EXPECT_EQ(UploadEndText("E1", true, 0, 18446744073709551615ull),
              "E1 holds a partial image (0 of 18446744073709551615 bytes): run the upload again");
    char small[12];
    std::fill(std::begin(small), std::end(small), 'x');
    // A size of 10 leaves room for 9 characters and the terminating null. "E2 holds " is exactly
    // 9, the returned length is what was written, and the x at index 10 shows that nothing went
    // past the given size.
    EXPECT_EQ(FormatUploadEnd(small, 10, "E2", true, 1, 2), 9u);
    EXPECT_EQ(std::string(small), "E2 holds ");
    EXPECT_EQ(small[10], 'x');
}
} // namespace
