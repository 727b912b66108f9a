#include "cli/ProgressDisplay.h"

#include "protocol/LongProtocol.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kBarWidth = 24;
// A terminal is redrawn at most this often for byte counts alone.
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::string Format(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
} // namespace

ProgressStyle ChooseProgressStyle(bool quiet, std::FILE* out)
{
    if (quiet)
        return ProgressStyle::Quiet;
    return ::isatty(fileno(out)) ? ProgressStyle::Bar : ProgressStyle::Lines;
}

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
    std::string text = snapshot.percent < 0 ? std::string(" --%")
                                            : Format("%3.0f%%", snapshot.percent);
    text += "  " + FormatBytes(static_cast<double>(snapshot.bytes));
    if (snapshot.seconds > 0 && snapshot.bytes > 0)
        text += "  " + FormatBytes(static_cast<double>(snapshot.bytes) / snapshot.seconds) + "/s";
    if (snapshot.percent > 0 && snapshot.percent < 100 && snapshot.seconds > 0)
    {
        const double left = snapshot.seconds * (100 - snapshot.percent) / snapshot.percent;
        const long whole = std::lround(left);
        char text2[32];
        std::snprintf(text2, sizeof text2, "%ld:%02ld left", whole / 60, whole % 60);
        text += "  ";
        text += text2;
    }
    return text;
}

std::string FormatProgressBar(const ProgressSnapshot& snapshot)
{
    const int filled = snapshot.percent < 0 ? 0 : snapshot.percent * kBarWidth / 100;
    return "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " +
           FormatProgressFigures(snapshot);
}

ProgressDisplay::ProgressDisplay(ProgressStyle style, std::FILE* out, std::string label,
                                 std::uint64_t expectedBytes)
    : m_style(style), m_out(out), m_label(std::move(label)), m_expected(expectedBytes),
      m_start(Clock::now()), m_lastDraw(m_start)
{
}

ProgressDisplay::~ProgressDisplay()
{
    Finish();
}

ProgressSnapshot ProgressDisplay::Snapshot() const
{
    ProgressSnapshot snapshot;
    snapshot.bytes = m_bytes;
    snapshot.seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
    if (m_reported >= 0)
        snapshot.percent = std::min(m_reported, 100);
    else if (m_expected > 0)
        snapshot.percent = static_cast<int>(std::min<std::uint64_t>(m_bytes * 100 / m_expected, 99));
    return snapshot;
}

void ProgressDisplay::Percent(int percent)
{
    // Activity without a share of a known whole: the bytes received say it already.
    if (percent == CLongProtocol::kProgressActivity)
        return;
    m_reported = std::max(percent, 0);
    Show(true);
}

void ProgressDisplay::Bytes(std::uint64_t bytes)
{
    m_bytes = bytes;
    Show(false);
}

void ProgressDisplay::Show(bool force)
{
    if (m_finished || m_style == ProgressStyle::Quiet)
        return;
    const ProgressSnapshot snapshot = Snapshot();
    if (m_style == ProgressStyle::Lines)
    {
        // A pipe or a log file gets a line only when the percentage moves.
        if (snapshot.percent < 0 || snapshot.percent == m_lastShown)
            return;
        m_lastShown = snapshot.percent;
        std::fprintf(m_out, "%s: %s\n", m_label.c_str(), FormatProgressFigures(snapshot).c_str());
        std::fflush(m_out);
        return;
    }
    const Clock::time_point now = Clock::now();
    if (!force && m_drawn && now - m_lastDraw < kRedrawEvery)
        return;
    m_lastDraw = now;
    m_drawn = true;
    // Back to the start of the line, and clear what a longer line left.
    std::fprintf(m_out, "\r%s %s\033[K", m_label.c_str(), FormatProgressBar(snapshot).c_str());
    std::fflush(m_out);
}

void ProgressDisplay::Finish()
{
    if (m_finished)
        return;
    if (m_style == ProgressStyle::Bar && m_drawn)
    {
        Show(true);
        std::fputc('\n', m_out);
        std::fflush(m_out);
    }
    m_finished = true;
}
