#pragma once

#include "cli/OutputBoard.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

struct ProgressSnapshot
{
    int percent = -1; // -1 while unknown
    std::uint64_t bytes = 0;
    double seconds = 0;
    bool ended = false; // no time left to tell
};

// "[#########...........]  45%  12.3 KiB  1.2 KiB/s  0:07 left"
std::string FormatProgressBar(const ProgressSnapshot& snapshot);
// "45%  12.3 KiB  1.2 KiB/s  0:07 left"
std::string FormatProgressFigures(const ProgressSnapshot& snapshot);
// "1.2 KiB" and the like.
std::string FormatBytes(double bytes);
// "label [####....]  45%  12.3 KiB  1.2 KiB/s  0:07 left" in at most columns characters: the
// bar narrows first, then the time left, the rate and the bytes go, then the bar; what still
// does not fit is cut.
std::string FitProgressLine(const std::string& label, const ProgressSnapshot& snapshot,
                            int columns);

// Shows one transfer's progress on a row of the board. The percentages come from the protocol;
// without any they are worked out from the bytes when the transfer's size is known. A transfer
// shows 100 % only once it has ended well: a report of 100 or more waits for Finish. A terminal
// is redrawn at most ten times a second, to its width at that moment.
class ProgressDisplay
{
public:
    // row: the board's row for the bar. expectedBytes: what the transfer moves, roughly; 0 when
    // unknown.
    ProgressDisplay(OutputBoard& board, int row, std::string label, std::uint64_t expectedBytes);
    // Ends as a transfer that did not succeed.
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    void Percent(int percent);
    void Bytes(std::uint64_t bytes);
    // The last drawing: 100 % when succeeded, otherwise the last share known; bytes, when given,
    // is the count that the closing message says. Nothing is shown after it.
    void Finish(bool succeeded, std::optional<std::uint64_t> bytes = std::nullopt);

private:
    ProgressSnapshot Snapshot() const;
    void Show(bool force);

    using Clock = std::chrono::steady_clock;
    OutputBoard& m_board;
    int m_row;
    std::string m_label;
    std::uint64_t m_expected;
    Clock::time_point m_start;
    Clock::time_point m_lastDraw;
    int m_reported = -1; // the protocol's last percentage below 100
    bool m_complete = false;
    bool m_ending = false;
    int m_lastShown = -1;
    std::uint64_t m_bytes = 0;
    bool m_drawn = false;
    bool m_finished = false;
};
