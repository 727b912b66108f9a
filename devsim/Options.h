#pragma once

#include "devsim/Fault.h"

#include <string>
#include <vector>

// The command line of mirolan-devsim.
struct Options
{
    enum class Mode
    {
        All,  // every memory; 'C' only after the PC stayed silent
        Block // the block bootloader alone; 'C' at once
    };

    std::string dir; // empty: nothing is stored
    bool demo = false;
    bool listHidden = false; // data files whose names begin with '.' are listed too
    std::string link;
    Mode mode = Mode::All;
    long readyAfterMs = 100;
    long readyRepeatMs = 3000; // 0: never
    unsigned long lastLine = 0;  // 0: no line is told to be the last
    unsigned long baud = 0;      // 0: no line speed imitated
    unsigned long split = 0;     // 0: replies are not split
    long splitPauseMs = 20;
    unsigned long adapterLatencyMs = 0; // 0: no USB adapter imitated
    unsigned long adapterPacket = 62;
    unsigned long burstCount = 8; // --burst-at: the reply this many times in all
    std::vector<Fault> faults;
    std::string logFile;
    bool verbose = false;
    bool help = false;
    bool version = false;
};

// Fills options from argv. Returns false with error set on a bad command line.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
// The --help text.
std::string UsageText();
