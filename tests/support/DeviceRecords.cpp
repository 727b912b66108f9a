/*
 * Builds fixed-width records by padding or cutting text to size, then strings them together into
 * whole listings and files.
 */
#include "tests/support/DeviceRecords.h"

std::string Padded(const std::string& text, std::size_t width)
{
    std::string padded = text;
    padded.resize(width, ' ');
    return padded;
}

std::string ListEntry(const std::string& name, const std::string& tail)
{
    return Padded(name, 8) + tail;
}

std::string HeaderRecord(const std::string& text, const std::string& end)
{
    // Only the text is cut when it is too long, so end survives; end may be 25 bytes at most, as
    // the subtraction is unsigned.
    return Padded(text, 25 - end.size()) + end;
}

std::string Measurements(int from, int to)
{
    std::string records;
    for (int i = from; i <= to; ++i)
        records += Padded("M" + std::to_string(i), 11) + '\n';
    return records;
}

std::string DataFile(int count, unsigned char seed)
{
    std::string file = HeaderRecord("QL-7 test") + HeaderRecord("Liczno pomiarow") +
                       HeaderRecord(std::to_string(count)) + HeaderRecord("Pomiary") +
                       HeaderRecord("Nr  Wartosc");
    // Values wrap at 256: seed 250 gives 0 at the seventh byte, and 22 measurements cover every
    // value.
    for (int i = 0; i < count; ++i)
        for (int b = 0; b < 12; ++b)
            file.push_back(static_cast<char>(seed + i * 12 + b));
    return file;
}
