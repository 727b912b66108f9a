#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

enum class ProgressStyle
{
    Bar,   // a terminal: each transfer's line redrawn in place
    Lines, // a file or pipe: a line for each new percentage
    Quiet, // nothing
};

// Bar on a terminal, lines otherwise, nothing when quiet.
ProgressStyle ChooseProgressStyle(bool quiet, std::FILE* out);

// Standard error and standard output as the transfers of one run share them, each port's on a
// thread of its own: every write is a whole line under one lock. In the Bar style the progress
// rows stay together below everything else, each redrawn in place; a message or a result goes
// above them and they are drawn again beneath it.
class OutputBoard
{
public:
    // err: messages and progress; out: results. keepRows: a row stays in the block until the
    // board goes (one row a port); otherwise a row leaves the block when it ends, and the block
    // is left behind once all its rows have.
    OutputBoard(ProgressStyle style, std::FILE* err, std::FILE* out, bool keepRows = false);
    ~OutputBoard();
    OutputBoard(const OutputBoard&) = delete;
    OutputBoard& operator=(const OutputBoard&) = delete;

    ProgressStyle Style() const { return m_style; }
    bool KeepsRows() const { return m_keepRows; }

    // A progress row, shown from its first drawing on.
    int AddRow();
    // Bar style: the row's new text, drawn in place.
    void DrawRow(int row, const std::string& text);
    // The row's last drawing stays where it is.
    void EndRow(int row);
    // Leaves the block behind as it is drawn: what comes next goes below it.
    void Close();

    // A line on standard error.
    void Message(const std::string& line);
    // A line on standard output; false when it could not be written (the error is kept for
    // OutputError).
    bool Result(const std::string& line);
    // Writes on standard output of bytes that are no line (a download to standard output).
    // False, with the error kept, when they could not be written.
    bool ResultBytes(const char* data, std::size_t count);
    // The first error of writing standard output (0 when none), with what a final flush adds.
    int OutputError();
    // Whoever says that error once marks it, so that it is not said again at the end.
    void MarkOutputErrorSaid();
    bool OutputErrorSaid();

    // The width of the terminal that err is, read again at each call (it follows resizes); 80
    // when it is no terminal.
    int Columns() const;

private:
    // With the lock held.
    // Back to the block's first line; clear: and blank it.
    void EraseBlock(bool clear);
    void DrawBlock();
    bool WriteOut(const char* data, std::size_t count);

    struct Row
    {
        std::string text;
        bool live = true;
    };
    std::mutex m_lock;
    ProgressStyle m_style;
    std::FILE* m_err;
    std::FILE* m_out;
    bool m_keepRows;
    std::vector<Row> m_rows;
    int m_drawnLines = 0; // lines of the block on the screen, above the cursor
    int m_outError = 0;
    bool m_outErrorSaid = false;
};
