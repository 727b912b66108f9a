#pragma once

#include <cstddef>
#include <string>

// Memory images for the uploads, and what the devices keep of them.

// size bytes of every value, the same for the same seed.
std::string RandomImage(std::size_t size, unsigned seed);
// Bytes that differ from one position to the next, every value, shifting from one 256-byte
// stretch to the next, so that a shifted or repeated block shows.
std::string Pattern(std::size_t size);
// Every value, line controls among them, starting at seed.
std::string SeededPattern(std::size_t size, unsigned seed);
// The bytes as an Intel HEX text: data records of 16 bytes from address 0, then the end record,
// every line ended by CR LF.
std::string IntelHexImage(const std::string& bytes);
// An Intel HEX text of count full records; the byte i of the record at address a is
// (a * addressFactor + i * 37) & 0xFF.
std::string HexImage(int count, unsigned addressFactor = 1);
// What the block bootloader keeps of an image it was sent without a size: the last block whole,
// its unused part filled with 0x1C (a block of 128 bytes for up to 127 bytes, else of 1024).
std::string StoredBlockImage(const std::string& image);
