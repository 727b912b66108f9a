/*
 * Checks PathToFit against a table of paths and rooms, with a measuring function that counts
 * characters.
 */
#include "app/PathFit.h"

#include <gtest/gtest.h>

// One pixel a character, so that the room is a count of characters.
TEST(PathToFit, CutsWholeFoldersAtTheStartAndKeepsTheFileName)
{
    const auto width = [](const wxString& text) { return static_cast<int>(text.length()); };
    // "/data/run7/fw.bin" takes 17, so a room of 16 drops "/data" and leaves 15; a room of 14
    // leaves ".../fw.bin", which stays even in a room of 3.
    const struct
    {
        const char* path;
        int room;
        const char* shown;
    } cases[] = {
        {"/data/run7/fw.bin", 17, "/data/run7/fw.bin"},
        {"/data/run7/fw.bin", 16, ".../run7/fw.bin"},
        {"/data/run7/fw.bin", 15, ".../run7/fw.bin"},
        {"/data/run7/fw.bin", 14, ".../fw.bin"},
        {"/data/run7/fw.bin", 3, ".../fw.bin"},
        {"/fw.bin", 3, "/fw.bin"},
        {"fw.bin", 3, "fw.bin"},
        {"a/b/c", 4, ".../c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, PathToFit(c.path, c.room, width)) << c.path << " in " << c.room;
}
