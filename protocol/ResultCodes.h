#pragma once

// Results of upload and download: 0 success, negative failure.
enum UploadResult : int
{
    UPLOAD_OK = 0,
    UPLOAD_SOH_ERROR = -1,
    UPLOAD_EX_ERROR = -2,
    UPLOAD_FILE_ERROR = -3,
    UPLOAD_DATA_ERROR = -4,
    UPLOAD_NO_C = -5,
    UPLOAD_EOT_ERROR = -6,
    UPLOAD_END_ERROR = -7,
};

enum DownloadResult : int
{
    DOWNLOAD_OK = 0,
    DOWNLOAD_ENQ_ERROR = -1,
    DOWNLOAD_EX_ERROR = -2,
    DOWNLOAD_FILE_ERROR = -3, // the target file cannot be created
    DOWNLOAD_DATA_ERROR = -4, // fewer records arrived than the device announced
};
