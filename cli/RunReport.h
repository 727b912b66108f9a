#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a run came to, port by port: the final table of a run on several ports, and the JSON
// document of --json.
//
// JSON of upload, download and fetch (one document on standard output, also for one port):
//   {"command": "upload", "memory": "E2", "exit_status": 1,
//    "ports": [{"port": "COM5",             as messages name it: COMn or the device path
//               "label": "COM5",            the short name of progress lines and file names
//               "device": "/dev/ttyUSB0",   the Linux device, null when not known
//               "result": "ok",             "ok", "failed" or "unavailable" (not opened)
//               "error": "...",             what went wrong, one line; only when not "ok"
//               "bytes": 4096,              image bytes the device confirmed / bytes written
//               "seconds": 1.234,
//               "file": "image.bin",        upload: the image; download: the file written
//                                           ("-": standard input / output); not for fetch
//               "verified": true,           upload --verify into an E-memory only
//               "files": [{"name": "POM001", "path": "DIR/POM001.txt",   fetch only
//                          "result": "ok" | "kept" | "failed" | "refused", "bytes": 412,
//                          "error": "..."}]}]}     path is null for a refused name
// JSON of list:
//   {"port": "COM1", "label": "COM1", "device": "/dev/ttyS0", "result": "ok", "error": "...",
//    "received_bytes": 0, "device_answered": false, "files": ["POM001", ...],
//    "refused": [{"name": ".profile", "reason": "..."}]}
// memory is left out for fetch. A list's refused names are its port's files of that result. Names
// from the device (Latin-1) are UTF-8 here; a path whose bytes are no UTF-8 has each bad byte
// replaced by U+FFFD. There is no document when the run
// ends before any port is tried (exit status 2, or an image that cannot be read).

struct FileOutcome
{
    enum class Result
    {
        Fetched,
        Kept,
        Failed,
        Refused // a name that is not made a file (see ListedNames); error says why
    };
    std::string name; // as the device has it, Latin-1
    std::string path; // the file's bytes on disk
    Result result = Result::Failed;
    std::uint64_t bytes = 0;
    std::string error;
};

struct PortOutcome
{
    std::string port;
    std::string label;
    std::string device;
    int status = 0;    // the exit status of this port alone
    std::string error; // one line, when status is not 0
    std::uint64_t bytes = 0;
    double seconds = 0;
    std::string file; // bytes of a local path, or "-"
    std::optional<bool> verified;
    std::vector<FileOutcome> files;
};

// "ok", "failed" or "unavailable".
const char* ResultWord(int status);

// Several ports: 3 when any could not be opened, else 1 when any failed, else 0.
int CombinedStatus(const std::vector<PortOutcome>& ports);

// The table of a run on several ports, a line each, headed: port, result, bytes, time, error.
std::vector<std::string> RunTable(const std::vector<PortOutcome>& ports);

// memory empty: left out.
std::string RunJson(const std::string& command, const std::string& memory,
                    const std::vector<PortOutcome>& ports, int exitStatus);
std::string ListJson(const PortOutcome& port, std::uint64_t receivedBytes,
                     const std::vector<std::string>& names);
