/*
 * Checks for a table of memories which transfers are refused, whether the memory can be read back,
 * whether it needs a file name and whether XON/XOFF is refused for it. The checks return a text,
 * and an empty one means that nothing stands in the way.
 */
#include "transfer/Requests.h"

#include <gtest/gtest.h>

// What each memory takes, as both faces check it before a transfer is queued.
TEST(Requests, WhatEachMemoryTakes)
{
    const struct
    {
        const char* memory;
        bool upload, download, fileList, readBack, needsName, xonXoffRefused;
    } cases[] = {
        {"E2", true, true, false, true, false, true},
        {"Bootloader K, M, R series", true, false, false, false, false, false},
        {"Bootloader QL series", true, false, false, false, true, true},
        {"Data QL series", false, true, true, false, true, false},
        {"None", false, false, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.memory);
        EXPECT_EQ(TransferRefusal(TransferKind::Upload, c.memory).empty(), c.upload);
        EXPECT_EQ(TransferRefusal(TransferKind::Download, c.memory).empty(), c.download);
        EXPECT_EQ(TransferRefusal(TransferKind::FileList, c.memory).empty(), c.fileList);
        EXPECT_EQ(CanReadBack(c.memory), c.readBack);
        EXPECT_EQ(NeedsFileName(c.memory), c.needsName);
        EXPECT_EQ(!XonXoffRefusal(c.memory, true).empty(), c.xonXoffRefused);
        // With false as the second argument the refusal is empty for each memory in the table, so
        // only the other case needs a column.
        EXPECT_EQ(XonXoffRefusal(c.memory, false), "");
    }
    EXPECT_EQ(TransferRefusal(TransferKind::Upload, "Data QL series"),
              "the memory 'Data QL series' takes no upload");
}
