/*
 * Turns a TransferOutcome into the texts shown to the user. StatusText gives the short status,
 * Meaning the explanation and MemoryState what an upload left behind; Sentence joins the last two.
 * They look at outcome.end first and turn to the result code only where the end does not explain
 * enough. An empty string means that there is nothing to say.
 */
#include "transfer/Words.h"

#include "link/ctb/DeviceNames.h"
#include "protocol/DeviceText.h"
#include "transfer/Meanings.h"
#include "transfer/OpenErrorWords.h"
#include "transfer/ResultMessages.h"
#include "transfer/UploadEnd.h"

namespace
{
std::string ResultText(const TransferOutcome& outcome)
{
    if (outcome.kind == TransferKind::Upload)
        return UploadResultText(outcome.result, outcome.changed).ToStdString();
    // File lists take the download texts as well, so a list with result 0 reads "Success".
    return DownloadResultMessage(outcome.result).ToStdString();
}

std::string UnavailableText(const TransferOutcome& outcome)
{
    if (outcome.openError == ctb::OpenError::Lost)
        return ctb::kPortLostText;
    // The result alone ("SOH error") does not tell a missing or busy port from a silent device.
    const int number = ctb::PortNumberOf(outcome.port);
    // A port without a COM number, such as a URL, is called "Port": "Port connection refused"
    // beside "COM5 absent".
    const std::string name = number > 0 ? "COM" + std::to_string(number) : "Port";
    return name + " " + OpenStatusWord(outcome.openError);
}

// A serial port's reason is said apart, with its device; a network port's needs more than its
// status word, and both faces say it alike.
std::string UnavailableMeaning(const TransferOutcome& outcome)
{
    // An absent serial port without a detail gives nothing here, while a refused network
    // connection gets the full text even without one.
    if (!OpenAdviceSaid(outcome.openError) && outcome.openDetail.empty())
        return {};
    return PortOpenFailure(outcome.port, outcome.openError, outcome.openDetail);
}
} // namespace

std::string StatusText(const TransferOutcome& outcome)
{
    switch (outcome.end)
    {
    case TransferEnd::Unavailable: return UnavailableText(outcome);
    case TransferEnd::PortLost: return ctb::kPortLostText;
    case TransferEnd::NothingSent:
        if (outcome.kind == TransferKind::FileList)
            return kNothingListed;
        // A data file that brought no byte keeps its result text, "Data error".
        break;
    case TransferEnd::Ok:
    case TransferEnd::Failed: break;
    }
    return ResultText(outcome);
}

std::string Meaning(const TransferOutcome& outcome)
{
    switch (outcome.end)
    {
    case TransferEnd::Ok: return {};
    case TransferEnd::Unavailable: return UnavailableMeaning(outcome);
    case TransferEnd::PortLost: return kPortLostMeaning;
    // Each face says it with what it knows of the request.
    case TransferEnd::NothingSent: return {};
    case TransferEnd::Failed: break;
    }
    // Only a failed operation gets this far.
    switch (outcome.kind)
    {
    case TransferKind::Upload:
        // A changed image outranks the code, whichever it is; the status text names the change
        // only for a file error.
        return outcome.changed ? ImageChangedMeaning() : UploadResultMeaning(outcome.result);
    case TransferKind::Download: return DownloadResultMeaning(outcome.result);
    case TransferKind::FileList: break;
    }
    return "The file list did not arrive whole: the device sent something that is no list entry, "
           "or too many.";
}

std::string MemoryState(const TransferOutcome& outcome)
{
    // After Ok there is nothing to warn of, and with a port that did not open nothing went out. A
    // lost port does get a state, since part of the image may be in the memory by then.
    if (outcome.kind != TransferKind::Upload || outcome.end == TransferEnd::Ok ||
        outcome.end == TransferEnd::Unavailable)
        return {};
    return UploadEndText(ShownMemory(outcome.memory), outcome.touched, outcome.confirmed,
                         outcome.imageBytes, outcome.changed);
}

std::string Sentence(const TransferOutcome& outcome)
{
    const std::string meaning = Meaning(outcome);
    const std::string state = MemoryState(outcome);
    // With one part empty the sum is the other part alone, without a stray blank. A failed
    // download has only a meaning; an upload that lost its port has both.
    if (meaning.empty() || state.empty())
        return meaning + state;
    return meaning + " " + state;
}

std::string NoRecordMeaning(const std::string& deviceName)
{
    // Both causes are named because silence does not tell them apart.
    return "The device sent no record for '" + ShownDeviceText(deviceName) +
           "': it holds no such file, or it does not answer.";
}

std::string FilesSavedText(std::size_t count, const std::string& folder)
{
    return std::to_string(count) + (count == 1 ? " file" : " files") + " saved in " + folder;
}
