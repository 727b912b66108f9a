#pragma once

#include <cstddef>
#include <string>

// Memory images for the uploads, and the files' bytes for comparing what arrived.

// size bytes of every value, the same for the same seed.
std::string RandomImage(std::size_t size, unsigned seed);
// The bytes as an Intel HEX text: data records of 16 bytes from address 0, then the end record,
// every line ended by CR LF.
std::string IntelHexImage(const std::string& bytes);
// What the block bootloader keeps of an image it was sent without a size: the last block whole,
// its unused part filled with 0x1C (a block of 128 bytes for up to 127 bytes, else of 1024).
std::string StoredBlockImage(const std::string& image);

void WriteFileBytes(const std::string& path, const std::string& bytes);
// The file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
