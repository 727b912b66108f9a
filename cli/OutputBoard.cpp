/*
 * Lets several threads share the terminal by erasing the block of progress rows, writing a line in
 * its place and drawing the block again below. The row texts and the count of lines drawn are the
 * shared state, and that count tells the next erase how far to move up. Public methods that touch
 * this state take the lock, which is not recursive, so they must not call one another while
 * holding it; the private helpers expect it to be held.
 */
#include "cli/OutputBoard.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

ProgressStyle ChooseProgressStyle(bool quiet, std::FILE* out)
{
    if (quiet)
        return ProgressStyle::Quiet;
    return ::isatty(fileno(out)) ? ProgressStyle::Bar : ProgressStyle::Lines;
}

OutputBoard::OutputBoard(ProgressStyle style, std::FILE* err, std::FILE* out, bool keepRows)
    : m_style(style), m_err(err), m_out(out), m_keepRows(keepRows)
{
}

OutputBoard::~OutputBoard()
{
    Close();
}

int OutputBoard::AddRow()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_rows.push_back(Row{});
    return static_cast<int>(m_rows.size()) - 1;
}

void OutputBoard::DrawRow(int row, const std::string& text)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    // Row numbers that are negative or no longer in the block are ignored.
    if (m_style != ProgressStyle::Bar || row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    m_rows[static_cast<std::size_t>(row)].text = text;
    // Each line is drawn over whole, with what a longer one left cleared: no need to blank the
    // block first, which would flicker.
    EraseBlock(false);
    DrawBlock();
}

void OutputBoard::EndRow(int row)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || m_keepRows)
        return;
    m_rows[static_cast<std::size_t>(row)].live = false;
    // Once none is live the block is history: it stays on the screen, the cursor below it.
    if (std::none_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.live; }))
    {
        // Numbering starts at 0 again after this, so a row's number must not be used once the row
        // has ended.
        m_rows.clear();
        // With the count at zero the next erase does not move up, which keeps the finished lines
        // on the screen.
        m_drawnLines = 0;
    }
}

void OutputBoard::Close()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_rows.clear();
    m_drawnLines = 0;
}

void OutputBoard::Message(const std::string& line)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    EraseBlock(true);
    std::fprintf(m_err, "%s\n", line.c_str());
    DrawBlock();
}

bool OutputBoard::Result(const std::string& line)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    // Standard output may be the same terminal: the block must not be written into.
    EraseBlock(true);
    const std::string text = line + "\n";
    const bool written = WriteOut(text.data(), text.size());
    DrawBlock();
    return written;
}

bool OutputBoard::ResultBytes(const char* data, std::size_t count)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return WriteOut(data, count);
}

bool OutputBoard::WriteOut(const char* data, std::size_t count)
{
    // Cleared first, so that an older error is not taken for this one; a failure that sets no
    // errno is recorded as EIO.
    errno = 0;
    if (std::fwrite(data, 1, count, m_out) != count || std::fflush(m_out) != 0)
    {
        // Only the first error is kept, as later ones often just follow from it.
        if (m_outError == 0)
            m_outError = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

int OutputBoard::OutputError()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    errno = 0;
    // The flush brings out errors still waiting in the buffer; ferror catches one that an earlier
    // write left on the stream.
    if ((std::fflush(m_out) != 0 || std::ferror(m_out)) && m_outError == 0)
        m_outError = errno != 0 ? errno : EIO;
    return m_outError;
}

void OutputBoard::MarkOutputErrorSaid()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_outErrorSaid = true;
}

bool OutputBoard::OutputErrorSaid()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_outErrorSaid;
}

int OutputBoard::Columns() const
{
    winsize size{};
    if (::ioctl(fileno(m_err), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void OutputBoard::EraseBlock(bool clear)
{
    if (m_drawnLines == 0)
        return;
    // Up to the block's first line, and when asked away with it and everything below.
    std::fprintf(m_err, clear ? "\033[%dA\r\033[J" : "\033[%dA\r", m_drawnLines);
    // The cursor now stands on the block's first line; DrawBlock counts up again from here.
    m_drawnLines = 0;
}

void OutputBoard::DrawBlock()
{
    if (m_style == ProgressStyle::Bar)
    {
        for (const Row& row : m_rows)
        {
            // A row without text takes no line and is not counted, or the next erase would climb
            // into the messages above.
            if (row.text.empty())
                continue;
            std::fprintf(m_err, "\r%s\033[K\n", row.text.c_str());
            // Counts one screen line a row, so a row's text must fit the terminal's width without
            // wrapping.
            ++m_drawnLines;
        }
    }
    // Flushed in every style, since Message relies on it to get its line out.
    std::fflush(m_err);
}
