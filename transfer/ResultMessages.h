#pragma once

#include <wx/string.h>

// The status texts of the transfers' results; empty text for a result without a message.
wxString UploadResultMessage(int result);
wxString DownloadResultMessage(int result);

// Why an upload that had begun ended with "File error": another program cut, extended or rewrote
// the image while it went out. Said by the window and mirolan-cli alike.
inline constexpr const char* kImageChanged = "the image changed during the upload";
// The result's status text, with the reason when the image changed: "File error: the image
// changed during the upload".
wxString UploadResultText(int result, bool imageChanged);
