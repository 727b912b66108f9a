#include "cli/ProgressDisplay.h"

#include "protocol/LongProtocol.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kBarWidth = 24;
constexpr int kNarrowestBar = 8;
// A terminal is redrawn at most this often; the last drawing comes whatever the time.
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::string Format(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The figures one by one, the most needed first.
std::vector<std::string> FigureParts(const ProgressSnapshot& snapshot)
{
    std::vector<std::string> parts;
    parts.push_back(snapshot.percent < 0 ? std::string(" --%")
                                         : Format("%3.0f%%", snapshot.percent));
    parts.push_back(FormatBytes(static_cast<double>(snapshot.bytes)));
    if (snapshot.seconds > 0 && snapshot.bytes > 0)
        parts.push_back(FormatBytes(static_cast<double>(snapshot.bytes) / snapshot.seconds) + "/s");
    if (snapshot.percent > 0 && snapshot.percent < 100 && snapshot.seconds > 0 && !snapshot.ended)
    {
        const double left = snapshot.seconds * (100 - snapshot.percent) / snapshot.percent;
        const long whole = std::lround(left);
        char text[32];
        std::snprintf(text, sizeof text, "%ld:%02ld left", whole / 60, whole % 60);
        parts.push_back(text);
    }
    return parts;
}

std::string Join(const std::vector<std::string>& parts, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count && i < parts.size(); ++i)
        text += (i ? "  " : "") + parts[i];
    return text;
}

std::string Bar(const ProgressSnapshot& snapshot, int width)
{
    const int filled = snapshot.percent < 0 ? 0 : std::min(snapshot.percent, 100) * width / 100;
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(width - filled), '.') + "]";
}
} // namespace

std::string FormatBytes(double bytes)
{
    if (bytes < 1024)
        return Format("%.0f B", bytes);
    if (bytes < 1024 * 1024)
        return Format("%.1f KiB", bytes / 1024);
    return Format("%.1f MiB", bytes / (1024 * 1024));
}

std::string FormatProgressFigures(const ProgressSnapshot& snapshot)
{
    const std::vector<std::string> parts = FigureParts(snapshot);
    return Join(parts, parts.size());
}

std::string FormatProgressBar(const ProgressSnapshot& snapshot)
{
    return Bar(snapshot, kBarWidth) + " " + FormatProgressFigures(snapshot);
}

std::string FitProgressLine(const std::string& label, const ProgressSnapshot& snapshot, int columns)
{
    const std::vector<std::string> parts = FigureParts(snapshot);
    const int width = std::max(columns, 0);
    const int labelWidth = static_cast<int>(label.size());
    for (std::size_t keep = parts.size(); keep >= 1; --keep)
    {
        const std::string figures = Join(parts, keep);
        // label, blank, '[', the bar, ']', blank, figures
        const int room = width - labelWidth - 4 - static_cast<int>(figures.size());
        if (room >= kNarrowestBar)
            return label + " " + Bar(snapshot, std::min(room, kBarWidth)) + " " + figures;
    }
    for (std::size_t keep = parts.size(); keep >= 1; --keep)
    {
        const std::string line = label + " " + Join(parts, keep);
        if (static_cast<int>(line.size()) <= width)
            return line;
    }
    return (label + " " + parts[0]).substr(0, static_cast<std::size_t>(width));
}

ProgressDisplay::ProgressDisplay(OutputBoard& board, int row, std::string label,
                                 std::uint64_t expectedBytes)
    : m_board(board), m_row(row), m_label(std::move(label)), m_expected(expectedBytes),
      m_start(Clock::now()), m_lastDraw(m_start)
{
}

ProgressDisplay::~ProgressDisplay()
{
    Finish(false);
}

ProgressSnapshot ProgressDisplay::Snapshot() const
{
    ProgressSnapshot snapshot;
    snapshot.bytes = m_bytes;
    snapshot.seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
    snapshot.ended = m_ending;
    if (m_complete)
        snapshot.percent = 100;
    else if (m_reported >= 0)
        snapshot.percent = m_reported;
    else if (m_expected > 0)
        snapshot.percent = static_cast<int>(std::min<std::uint64_t>(m_bytes * 100 / m_expected, 99));
    return snapshot;
}

void ProgressDisplay::Percent(int percent)
{
    // Activity without a share of a known whole: the bytes received say it already.
    if (percent == CLongProtocol::kProgressActivity)
        return;
    // The protocol may say 100 before the transfer has ended well; only Finish knows.
    if (percent >= 100)
        return;
    m_reported = std::max(percent, 0);
    Show(false);
}

void ProgressDisplay::Bytes(std::uint64_t bytes)
{
    m_bytes = bytes;
    Show(false);
}

void ProgressDisplay::Show(bool force)
{
    if (m_finished || m_board.Style() == ProgressStyle::Quiet)
        return;
    const ProgressSnapshot snapshot = Snapshot();
    if (m_board.Style() == ProgressStyle::Lines)
    {
        // A pipe or a log file gets a line only when the percentage moves.
        if (snapshot.percent < 0 || snapshot.percent == m_lastShown)
            return;
        m_lastShown = snapshot.percent;
        m_board.Message(m_label + ": " + FormatProgressFigures(snapshot));
        return;
    }
    const Clock::time_point now = Clock::now();
    if (!force && m_drawn && now - m_lastDraw < kRedrawEvery)
        return;
    m_lastDraw = now;
    m_drawn = true;
    // The last column stays free: a line that fills it would wrap on some terminals.
    m_board.DrawRow(m_row, FitProgressLine(m_label, snapshot, m_board.Columns() - 1));
}

void ProgressDisplay::Finish(bool succeeded, std::optional<std::uint64_t> bytes)
{
    if (m_finished)
        return;
    if (bytes)
        m_bytes = *bytes;
    m_complete = succeeded;
    m_ending = true;
    // A bar that was never drawn (a port that did not open) is not begun now; a log gets the
    // 100 % of a transfer that went well in any case.
    if (m_drawn || (succeeded && m_board.Style() == ProgressStyle::Lines))
        Show(true);
    m_finished = true;
    m_board.EndRow(m_row);
}
