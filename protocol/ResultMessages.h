#pragma once

#include <wx/string.h>

// The status texts of the transfers' results; empty text for a result without a message.
wxString UploadResultMessage(int result);
wxString DownloadResultMessage(int result);
