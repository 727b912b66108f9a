#pragma once

#include <cstdint>
#include <string>

// An E-memory read back after an upload, held against the image. The memory may hold more than
// the image (a device's memory has its own size): only the image's length counts.
struct ReadBackCheck
{
    enum class Verdict
    {
        Same,       // the read-back begins with the image
        Differs,    // first differing byte at offset
        Short,      // the read-back ends before the image does, after readBack bytes
        Unreadable, // either file could not be read (errno in error)
    };
    Verdict verdict = Verdict::Unreadable;
    std::uint64_t offset = 0;   // Differs: the first byte that differs, from 0
    std::uint64_t readBack = 0; // Short: the bytes read back
    std::uint64_t image = 0;    // the image's length
    int error = 0;
};

ReadBackCheck CompareReadBack(const std::string& imagePath, const std::string& readBackPath);

// Why the verify failed, for a check whose verdict is not Same: "verify failed: E2 differs from
// fw.bin at byte 96". memory and image as shown.
std::string ReadBackFailure(const ReadBackCheck& check, const std::string& memory,
                            const std::string& image);
