/*
 * Turns result codes and open errors into sentences for a user. UploadResultMeaning and
 * DownloadResultMeaning map a code to fixed text. For a port that did not open, PortOpenFailure
 * resolves its name to a device and the origin of that device, then hands both to OpenFailureText,
 * which joins the label, the device and either the port's own detail or the words of OpenAdvice.
 * No state is kept between calls.
 */
#include "transfer/Meanings.h"

#include "link/PortNames.h"
#include "link/ctb/DeviceNames.h"
#include "protocol/ResultCodes.h"
#include "transfer/OpenErrorWords.h"

std::string UploadResultMeaning(int result)
{
    switch (result)
    {
    case UPLOAD_OK:
        return {};
    case UPLOAD_SOH_ERROR:
        return "The E-memory did not answer the wake-up byte (SOH) with ACK.";
    case UPLOAD_EX_ERROR:
        return "The E-memory did not accept the memory selection.";
    case UPLOAD_FILE_ERROR:
        return "The image file could not be read, or it holds a line that cannot be sent whole.";
    case UPLOAD_DATA_ERROR:
        return "The device did not accept a line, frame or block of the image.";
    case UPLOAD_NO_C:
        return "The bootloader did not say that it is ready to receive (no 'C').";
    case UPLOAD_EOT_ERROR:
        return "The bootloader did not confirm the end of the image (EOT).";
    case UPLOAD_END_ERROR:
        return "The bootloader did not accept the closing block.";
    // A code without a case still gets a sentence with its number, so that the empty string stays
    // the mark of success alone.
    default:
        return "The upload failed with code " + std::to_string(result) + ".";
    }
}

std::string ImageChangedMeaning()
{
    return "Another program cut, extended or rewrote the image file while it was sent; what went "
           "out is not the image as it was chosen.";
}

std::string DownloadResultMeaning(int result)
{
    switch (result)
    {
    case DOWNLOAD_OK:
        return {};
    case DOWNLOAD_ENQ_ERROR:
        return "The E-memory did not answer the wake-up byte (ENQ) with ACK.";
    case DOWNLOAD_EX_ERROR:
        return "The E-memory did not accept the memory selection.";
    case DOWNLOAD_FILE_ERROR:
        return "The target file could not be written. An existing file was left as it was.";
    case DOWNLOAD_DATA_ERROR:
        return "The device did not end the transfer as it must: it fell silent, or sent something "
               "that does not belong, before its end sign. An existing file was left as it was.";
    default:
        return "The download failed with code " + std::to_string(result) + ".";
    }
}

std::string OpenFailureText(const std::string& port, const std::string& device,
                            ctb::OpenError error, const std::string& detail)
{
    std::string text = port;
    // The device is left out when it is unknown or would only repeat the port: with "/dev/ttyS0"
    // for both, the text starts "/dev/ttyS0: " and not with the path twice.
    if (!device.empty() && device != port)
        text += " (" + device + ")";
    text += ": ";
    // A server that hung up as it was opened: what it said is the whole story, no adapter left.
    if (error == ctb::OpenError::Lost && !detail.empty())
        return text + detail;
    // A lock file named the holder: who it is replaces "another program".
    if (error == ctb::OpenError::Busy && !detail.empty())
        return text + detail + "; close it and try again";
    // Lost and Busy without a detail come here too, so they still get a reason.
    text += OpenAdvice(error);
    return detail.empty() ? text : text + " (" + detail + ")";
}

std::string PortOpenFailure(const std::string& port, ctb::OpenError error,
                            const std::string& detail)
{
    // A name that does not resolve leaves where empty, and the message then carries the label
    // alone.
    const std::optional<PortPath> device = ResolvePortName(port);
    std::string where = device ? device->path : std::string();
    // The origin is added behind a comma because OpenFailureText puts the whole of where in one
    // pair of brackets. The Table and AsGiven sources are passed over: there the path is shown
    // alone.
    if (device && device->source != PortPathSource::Table && device->source != PortPathSource::AsGiven)
        where += ", from " + DescribePortPathSource(ctb::PortNumberOf(port), device->source);
    return OpenFailureText(PortLabel(wxString(port.c_str(), wxConvFile)), where, error, detail);
}
