#pragma once

#include <string>
#include <vector>

// A data file of the data memory is the record stream the device sends: 25-byte header records
// (one beginning "Liczno", then the count record, one beginning "Pomiary", then the column
// titles), then exactly count 12-byte measurement records.
constexpr std::size_t kHeaderRecordSize = 25;
constexpr std::size_t kMeasurementRecordSize = 12;

struct DataFileRecords
{
    std::vector<std::string> records; // header records, then measurement records
    long count = 0;                   // number of measurement records
};

// Splits bytes into records. Returns false with the reason when they do not form a data file.
bool SplitDataFile(const std::string& bytes, DataFileRecords& file, std::string& error);

// A demo data file named name with the given measured values.
std::string MakeDemoDataFile(const std::string& name, const std::vector<double>& values);
