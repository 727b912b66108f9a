#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What a memory holds after an upload that failed or was interrupted, as the user needs it to
// decide what to do next:
//   "E2 was not touched"                                  (nothing of the image went out)
//   "E2 holds a partial image (3584 of 4096 bytes): run the upload again"
//   "E2 took all 4096 bytes of the image but did not confirm its end: run the upload again"
//   "E2 holds 4096 bytes of an image that changed while it was sent: run the upload again"
//                                          (imageChanged, and no fewer bytes than at the start)
// memory: the memory as shown (see ShownMemory). Fills out (always NUL-terminated, cut to
// capacity) and returns the length. Allocates nothing and calls nothing but its own code: a
// stop signal's handler uses it.
std::size_t FormatUploadEnd(char* out, std::size_t capacity, const char* memory, bool touched,
                            std::uint64_t confirmed, std::uint64_t total,
                            bool imageChanged = false);
std::string UploadEndText(const std::string& memory, bool touched, std::uint64_t confirmed,
                          std::uint64_t total, bool imageChanged = false);

// A memory's label in a sentence: E2 as it is, a label with blanks in quotes.
std::string ShownMemory(const std::string& label);
