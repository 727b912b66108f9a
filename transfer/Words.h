#pragma once

#include "transfer/Outcome.h"

#include <cstddef>
#include <string>

// What an outcome is called, the same for the window and mirolan-cli.

// The window's status text: "Success", "SOH error", "File error: the image changed during the
// upload", the lost port's text, "COM5 absent", "No files listed: the device sent nothing".
std::string StatusText(const TransferOutcome& outcome);

// What it means, in a sentence; empty for success, for a serial port that could not be opened
// and for a device that sent nothing (each said on its own, with the port's or the file's name).
// A network port that could not be opened is said with its URL and what to do.
std::string Meaning(const TransferOutcome& outcome);

// What the memory holds now, after an upload that did not succeed once the port was open:
// "E2 holds a partial image (4864 of 12000 bytes): run the upload again"; else empty.
std::string MemoryState(const TransferOutcome& outcome);

// The meaning and the memory's state together: the window's tip on its status text.
std::string Sentence(const TransferOutcome& outcome);

// A data file of which the device sent nothing, named by its name on the device: "The device sent
// no record for 'LOG': it holds no such file, or it does not answer."
std::string NoRecordMeaning(const std::string& deviceName);

// The end of fetching files into folder: "4 files saved in /data/run7", "1 file saved in /tmp".
std::string FilesSavedText(std::size_t count, const std::string& folder);

// The lost port's meaning.
inline constexpr const char kPortLostMeaning[] =
    "The device or its adapter disappeared during the transfer; plug it in and try again.";
inline constexpr const char kNothingListed[] = "No files listed: the device sent nothing";
