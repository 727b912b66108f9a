#pragma once

#include <cstddef>
#include <string>

// The data memory's bytes as the device sends them: file list entries and data file records.

// text cut or filled up with blanks to width bytes.
std::string Padded(const std::string& text, std::size_t width);
// A 13-byte file list entry: the name padded with blanks to 8 bytes, then 5 bytes the PC ignores.
std::string ListEntry(const std::string& name, const std::string& tail = "12345");
// A 25-byte header record: the text padded with blanks, then end (CR LF as the device stores it).
std::string HeaderRecord(const std::string& text, const std::string& end = "\r\n");
// Text measurement records "M<i>" of 12 bytes, blank-padded and ended by LF, for i from..to.
std::string Measurements(int from, int to);
// A data file as the device stores it: five header records, then count 12-byte measurements that
// hold every byte value from seed on, zero included.
std::string DataFile(int count, unsigned char seed);
