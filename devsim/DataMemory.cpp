/*
 * Answers the two data memory requests from the storage, sending the replies one after another
 * without waiting for the PC in between. Replies of one request are numbered from 1.
 */
#include "devsim/DataMemory.h"

#include "devsim/Family.h"
#include "devsim/Log.h"
#include "devsim/Storage.h"

#include <algorithm>

void ServeFileList(DeviceContext& context)
{
    Log& log = context.GetLog();
    const auto files = context.GetStorage().ListDataFiles(log);
    unsigned long index = 0;
    for (const auto& file : files)
    {
        // Name in 8 bytes, blank-filled; the number of measurements in 5, right-aligned.
        std::string entry = file.name;
        // resize also cuts a longer name, so the count starts at the same place in every entry.
        entry.resize(8, ' ');
        // The cap keeps the count to five digits, without which 5 - count.size() below would wrap.
        // A count of 42 becomes "   42".
        std::string count = std::to_string(std::min(file.file.count, 99999L));
        entry += std::string(5 - count.size(), ' ') + count;
        context.Send(Reply::Data("entry", ++index, std::move(entry), 0));
    }
    log.Info("data memory: file list of " + std::to_string(files.size()) + " entries");
}

void ServeDataFile(DeviceContext& context, const std::string& name)
{
    Log& log = context.GetLog();
    Storage::DataFileEntry entry;
    std::string error;
    // On failure the PC gets no reply at all; the reason is told in the log.
    if (!context.GetStorage().FindDataFile(name, entry, error))
    {
        log.Error("data memory: request \"OKO" + name + "\": " + error + "; nothing sent");
        return;
    }
    unsigned long index = 0;
    for (const std::string& record : entry.file.records)
        context.Send(Reply::Data("record", ++index, record, 0));
    log.Info("data memory: sent \"" + entry.name + "\", " + std::to_string(index) + " records (" +
             std::to_string(entry.file.count) + " measurements)");
}
