/*
 * Holds a command code and one text by value, so that a job can be copied into the queue and out
 * again.
 */
#pragma once

#include <wx/string.h>

// One job from the window to the worker; the same numbering serves the worker's reports.
class CZadanie
{
public:
    enum tCOMMANDS : int
    {
        // The worker throws this code to leave its job loop, then reports it back as its last
        // message.
        CMD_EXIT = 5006,
        CMD_NONE = 6000,
        CMD_THREAD_STARTED = 6001,
        CMD_SET_PROTOCOL = 6004,
        CMD_SET_INTERFACE = 6005,
        CMD_SET_MEMORY = 6007,
        CMD_DOWNLOAD = 6008,
        CMD_UPLOAD = 6009,
        CMD_LIST_FILES = 6011,
        CMD_NEXT_FILE_NAME = 6012,
        CMD_DOWNLOAD_FILE = 6013,
        CMD_MEMORY_SHOWN = 6014,
        CMD_DOWNLOAD_RESULT = 6015,
        CMD_UPLOAD_RESULT = 6016,
        CMD_FILE_NAME = 6017,
        CMD_FILE_DOWNLOADED = 6018,
        CMD_PROGRESS = 6022,
        CMD_STATUS_TEXT = 6023,
    };

    CZadanie() = default;
    CZadanie(tCOMMANDS code, const wxString& text);
    CZadanie(const CZadanie& other) = default;
    CZadanie& operator=(const CZadanie& other) = default;
    ~CZadanie() = default;

    tCOMMANDS GetCode() const { return m_code; }
    const wxString& GetText() const { return m_text; }

private:
    // A job taken from an empty map keeps this code, which the worker answers with "Operation not
    // available."
    tCOMMANDS m_code = CMD_NONE;
    wxString m_text;
};
