#pragma once

#include "cli/CliOptions.h"
#include "config/InterfaceParams.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// FILE as "-": standard input for an upload, standard output for a download.
inline const std::string kStream = "-";

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// What every port of the run shares, worked out before any port is opened. Each port's thread
// makes wxStrings of its own from it.
struct Plan
{
    explicit Plan(const CliOptions& given) : options(given) {}

    const CliOptions& options;
    bool several = false;
    // upload: the image on disk (standard input's copy for "-"), and how messages name it
    std::string imageBytes;
    std::string imageShown;
    std::uint64_t imageSize = 0;
    // download -
    bool toStdout = false;
};

// One port's share of the plan.
struct PortPlan
{
    InterfaceParams params;
    std::string port; // as line.port holds it
    std::string label;
    std::string prefix; // "COM5: " in a run on several ports
    FilePtr trace;
    std::string target; // download: the file
    std::string dir;    // fetch: the folder
};
