#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// Files as the tests put them down and read them back, byte for byte.

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Throws when the bytes cannot all be written: a test must not go on from a file it lacks.
void WriteFile(const std::string& path, const std::string& bytes);
// The same, then the file is given mode.
void WriteFile(const std::string& path, const std::string& bytes, mode_t mode);
bool FileExists(const std::string& path);
// How many descriptors this process holds open now.
std::size_t OpenDescriptorCount();
