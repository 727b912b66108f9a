#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

enum class ProgressStyle
{
    Bar,   // a terminal: one line redrawn in place
    Lines, // a file or pipe: a line for each new percentage
    Quiet, // nothing
};

// Bar on a terminal, lines otherwise, nothing when quiet.
ProgressStyle ChooseProgressStyle(bool quiet, std::FILE* out);

struct ProgressSnapshot
{
    int percent = -1; // -1 while unknown
    std::uint64_t bytes = 0;
    double seconds = 0;
};

// "[#########...........]  45%  12.3 KiB  1.2 KiB/s  0:07 left"
std::string FormatProgressBar(const ProgressSnapshot& snapshot);
// "45%  12.3 KiB  1.2 KiB/s  0:07 left"
std::string FormatProgressFigures(const ProgressSnapshot& snapshot);
// "1.2 KiB" and the like.
std::string FormatBytes(double bytes);

// Shows one transfer's progress. The protocol gives the percentages (values above 100 are shown
// as 100); the byte count comes from the line. Without any percentage from the protocol it is
// worked out from the bytes when the transfer's size is known.
class ProgressDisplay
{
public:
    // expectedBytes: what the transfer moves on the line, roughly; 0 when unknown.
    ProgressDisplay(ProgressStyle style, std::FILE* out, std::string label,
                    std::uint64_t expectedBytes);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    void Percent(int percent);
    void Bytes(std::uint64_t bytes);
    // Ends the bar's line; nothing more is shown after it.
    void Finish();

private:
    ProgressSnapshot Snapshot() const;
    void Show(bool force);

    using Clock = std::chrono::steady_clock;
    ProgressStyle m_style;
    std::FILE* m_out;
    std::string m_label;
    std::uint64_t m_expected;
    Clock::time_point m_start;
    Clock::time_point m_lastDraw;
    int m_reported = -1; // the protocol's last percentage
    int m_lastShown = -1;
    std::uint64_t m_bytes = 0;
    bool m_drawn = false;
    bool m_finished = false;
};
