#pragma once

#include <cstddef>

// The PNG files of resources/, built into the program; the table ends with a null name.
struct EmbeddedPicture
{
    const char* name;
    const unsigned char* data;
    std::size_t size;
};
extern const EmbeddedPicture kEmbeddedPictures[];
