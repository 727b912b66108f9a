#pragma once

#include "tests/faults/Transfers.h"

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace faults
{
// Hang-up at every byte of a piece list: "tx" for what the device sends, "rx" for what it
// receives; then one byte past the end, where nothing happens and the transfer succeeds.
std::vector<Position> HangUpPositions(const std::vector<Piece>& pieces, const std::string& point);

// Runs one transfer per position, each against a device of its own, and gathers what went wrong
// by kind, so that a fault shows once with the positions it spans.
class Sweep
{
public:
    Sweep(Transfer& transfer, std::string title, Timeouts timeouts);
    // Every other position starts without a download target: a failure must not create one.
    void Run(const std::vector<Position>& positions);
    // The one-line figures, on stdout.
    std::string Summary() const;
    // A gtest failure per kind of problem, with the positions where it showed.
    void Report() const;

private:
    void RunOne(const Position& at, bool targetExists);
    void Note(const std::string& kind, const std::string& label, const std::string& detail);

    Transfer& m_transfer;
    std::string m_title;
    Timeouts m_timeouts;
    std::chrono::milliseconds m_bound;
    int m_positions = 0;
    std::map<int, int> m_codes;
    std::chrono::steady_clock::duration m_spent{};
    std::chrono::steady_clock::duration m_longest{};
    struct Found
    {
        std::vector<std::string> labels;
        std::string firstDetail;
        std::string deviceLog;
    };
    std::map<std::string, Found> m_problems;
};
} // namespace faults
