/*
 * Turns the bytes of a data file into records and builds such bytes for a demo. SplitDataFile
 * steps through the 25-byte header records with a small state machine that looks for the two
 * titles and reads the count between them. What follows the column titles is cut into 12-byte
 * records, whose number must equal that count. MakeDemoDataFile writes the same layout, so its
 * titles must keep the beginnings the splitter looks for.
 */
#include "devsim/DataFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
bool BeginsWith(const std::string& record, const char* text)
{
    return record.compare(0, std::strlen(text), text) == 0;
}

// The count as the loader reads it: text up to a zero byte, blanks trimmed, then a decimal number.
bool ParseCount(const std::string& record, long& count, std::string& error)
{
    // Without a zero byte find gives npos and the whole record is taken, its CR LF then trimmed as
    // blanks.
    std::string text = record.substr(0, record.find('\0'));
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    text = text.substr(begin, end - begin);
    // Position 0 means the text starts with something other than a digit, so a sign is refused and
    // the count cannot be negative. Text after the digits is let through: "12 x" reads as 12.
    std::size_t digits = text.find_first_not_of("0123456789");
    if (digits == 0 || text.empty())
    {
        error = "the count record \"" + text + "\" does not begin with a number";
        return false;
    }
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like an overflow here.
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno != 0 || value > 1000000)
    {
        error = "the count " + text + " is too large";
        return false;
    }
    count = value;
    return true;
}

std::string HeaderRecord(const std::string& text)
{
    // Cut or blank-filled to 23 characters, so that CR LF brings every header record to exactly 25
    // bytes.
    std::string record = text.substr(0, kHeaderRecordSize - 2);
    record.resize(kHeaderRecordSize - 2, ' ');
    return record + "\r\n";
}
} // namespace

bool SplitDataFile(const std::string& bytes, DataFileRecords& file, std::string& error)
{
    enum
    {
        CountTitle,
        Count,
        MeasurementTitle,
        ColumnTitles,
        Measurements
    } state = CountTitle;
    // A reused file starts empty. After a failure it may hold the records split so far.
    file = {};
    std::size_t at = 0;
    while (state != Measurements)
    {
        // at moves on by whole records that were checked to fit, so it stays within size() and the
        // subtraction cannot wrap.
        if (bytes.size() - at < kHeaderRecordSize)
        {
            const char* missing = state == CountTitle         ? "no record begins with \"Liczno\""
                                  : state == Count            ? "the count record is missing"
                                  : state == MeasurementTitle ? "no record begins with \"Pomiary\""
                                                              : "the column titles record is missing";
            error = at == bytes.size() ? missing
                                       : std::string(missing) + " (the file ends inside header record " +
                                             std::to_string(file.records.size() + 1) + ")";
            return false;
        }
        std::string record = bytes.substr(at, kHeaderRecordSize);
        at += kHeaderRecordSize;
        switch (state)
        {
        // Records before the title are kept in file.records as well; they just do not change the
        // state.
        case CountTitle:
            if (BeginsWith(record, "Liczno"))
                state = Count;
            break;
        case Count:
            if (!ParseCount(record, file.count, error))
                return false;
            state = MeasurementTitle;
            break;
        case MeasurementTitle:
            if (BeginsWith(record, "Pomiary"))
                state = ColumnTitles;
            break;
        // The loop ends as soon as the state is Measurements, so that label is here just to
        // complete the switch.
        case ColumnTitles:
        case Measurements:
            state = Measurements;
            break;
        }
        file.records.push_back(std::move(record));
    }
    const std::size_t rest = bytes.size() - at;
    if (rest % kMeasurementRecordSize != 0)
    {
        error = "the file ends inside a measurement record (" + std::to_string(rest) +
                " bytes after the header are not a multiple of 12)";
        return false;
    }
    // A count of 3 needs exactly 36 bytes here; 40 fail the check above (remainder 4), 48 fail
    // this one.
    if (rest / kMeasurementRecordSize != static_cast<std::size_t>(file.count))
    {
        error = "it holds " + std::to_string(rest / kMeasurementRecordSize) +
                " measurement records, the count record says " + std::to_string(file.count);
        return false;
    }
    for (; at < bytes.size(); at += kMeasurementRecordSize)
        file.records.push_back(bytes.substr(at, kMeasurementRecordSize));
    return true;
}

std::string MakeDemoDataFile(const std::string& name, const std::vector<double>& values)
{
    std::string file = HeaderRecord("Mirolan QL demo") + HeaderRecord("Plik " + name) +
                       HeaderRecord("Licznosc pomiarow:") +
                       HeaderRecord(std::to_string(values.size())) + HeaderRecord("Pomiary:") +
                       HeaderRecord("  Nr  Wart.");
    // One byte more than the record, for the terminating zero of snprintf, which the append leaves
    // out. A first value of 3.5 gives "   1  3.50" and CR LF.
    char record[kMeasurementRecordSize + 1];
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        // 4 + 6 + CR LF = 12 bytes.
        std::snprintf(record, sizeof record, "%4u%6.2f\r\n", static_cast<unsigned>((i + 1) % 10000),
                      values[i]);
        file.append(record, kMeasurementRecordSize);
    }
    return file;
}
