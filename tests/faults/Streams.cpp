/*
 * Builds the pieces of endless device streams from an index alone, so that piece i can be made
 * without keeping the ones before it.
 */
#include "tests/faults/Streams.h"

#include "tests/faults/Transfers.h"
#include "tests/support/WireFrames.h"

#include <cstdio>

namespace faults
{
std::string Entry(std::uint64_t i)
{
    char entry[14];
    // One letter, seven digits and five make 13 characters; the modulos keep either number from
    // widening its field.
    std::snprintf(entry, sizeof entry, "F%07u%5u", static_cast<unsigned>(i % 10000000),
                  static_cast<unsigned>(i % 100000));
    return std::string(entry, 13);
}

std::string Frame(std::uint64_t i)
{
    std::string frame = wire::EFrame(Pattern(256));
    // Wraps at 256, so frame 256 equals frame 0.
    frame[1] = static_cast<char>(i);
    return frame;
}

namespace
{
std::string Measurement(std::uint64_t i)
{
    char record[13];
    std::snprintf(record, sizeof record, "%4u%6u\r\n", static_cast<unsigned>(i % 10000),
                  static_cast<unsigned>(i % 1000000));
    return std::string(record, 12);
}
} // namespace

std::function<std::string(std::uint64_t)> Records(const std::string& count)
{
    return [count](std::uint64_t i) {
        if (i == 0)
            return HeaderRecord("QL-7 test") + HeaderRecord("Liczno pomiarow") + HeaderRecord(count) +
                   HeaderRecord("Pomiary") + HeaderRecord("Nr  Wartosc");
        return Measurement(i - 1);
    };
}
} // namespace faults
