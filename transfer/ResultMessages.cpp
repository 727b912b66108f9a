/*
 * Maps result codes to short status texts, with one switch for each direction because each has its
 * own set of codes; a code without a case gives an empty text.
 */
#include "transfer/ResultMessages.h"

#include "protocol/ResultCodes.h"

wxString UploadResultMessage(int result)
{
    switch (result)
    {
    case UPLOAD_OK: return "Success";
    case UPLOAD_SOH_ERROR: return "SOH error";
    case UPLOAD_EX_ERROR: return "Ex error";
    case UPLOAD_FILE_ERROR: return "File error";
    case UPLOAD_DATA_ERROR: return "Data error";
    case UPLOAD_NO_C: return "No C";
    case UPLOAD_EOT_ERROR: return "EOT error";
    case UPLOAD_END_ERROR: return "End error";
    default: return wxString();
    }
}

wxString UploadResultText(int result, bool imageChanged)
{
    const wxString message = UploadResultMessage(result);
    // The reason is added to the file error only: a changed image with UPLOAD_DATA_ERROR still
    // reads "Data error", as the device's refusal is what ended that upload.
    return imageChanged && result == UPLOAD_FILE_ERROR ? message + ": " + kImageChanged : message;
}

wxString DownloadResultMessage(int result)
{
    switch (result)
    {
    case DOWNLOAD_OK: return "Success";
    case DOWNLOAD_ENQ_ERROR: return "ENQ error";
    case DOWNLOAD_EX_ERROR: return "Ex error";
    case DOWNLOAD_FILE_ERROR: return "File error";
    case DOWNLOAD_DATA_ERROR: return "Data error";
    default: return wxString();
    }
}
