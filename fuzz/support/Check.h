#pragma once

#include <string>

// A broken promise of the code under test: says which and where, then aborts, so that the fuzzer
// keeps the input. The note is built only when the check fails.
[[noreturn]] void FailCheck(const char* file, int line, const char* condition, const std::string& note);

#define FUZZ_CHECK(condition, note)                                                                \
    ((condition) ? static_cast<void>(0) : FailCheck(__FILE__, __LINE__, #condition, (note)))

// Bytes for a message: printable as they are, the rest as \xNN.
std::string Printable(const std::string& bytes, std::size_t limit = 64);

// The toolkit set up as the programs have it (byte-exact file names), with its assertions fatal.
// Once per process; later calls do nothing.
void SetUpToolkit();
