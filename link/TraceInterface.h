#pragma once

#include "link/InterfaceDecorator.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

// Writes every byte that goes out and comes in, in hex with time stamps, for support. Each entry
// is flushed at once, so that the trace of a run that hangs or is killed is complete.
//
//     0.000118  open
//     0.000301  -> 05                                                |.|
//     0.001190  <- 06                                                |.|
//     1.003020  <- nothing (1 wanted within 1000 ms)
//     1.003100  <-    dropped 3 bytes that came unasked
class TraceInterface : public InterfaceDecorator
{
public:
    // Takes the open trace file; program (e.g. "mirolan-cli") heads it, with the version.
    TraceInterface(CInterface& inner, std::FILE* file, const std::string& program);

    int Connect() override;
    int Disconnect() override;
    int SendAndRead(char*& buffer, unsigned int& length, unsigned int maxRead, long timeout,
                    int noRead) override;
    int Read(char*& buffer, unsigned int& length, long timeout) override;
    std::uint64_t DiscardInput(long quietMs) override;

    // A line of its own, "# " and the text, for what the bytes belong to.
    void Note(const std::string& text);

    // The hex and text columns of up to 16 bytes: "05 4f ..." padded, then "|.O|".
    static std::string HexLine(const char* data, std::size_t count);

private:
    void Entry(const std::string& text);
    void Bytes(const char* direction, const char* data, std::size_t count);
    void Received(const char* data, unsigned int got, unsigned int wanted, long timeout);

    struct Closer
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> m_file;
    std::chrono::steady_clock::time_point m_start;
};
