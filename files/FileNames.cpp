#include "files/FileNames.h"

#include <wx/strconv.h>

#include <sys/stat.h>

void UseByteExactFileNames()
{
    // The toolkit's own choices map such bytes to other bytes (UTF-8 of Latin-1) or read a
    // backslash and three digits in a real name as an escape.
    static wxMBConvUTF8 byteExact(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    wxConvFileName = &byteExact;
}

std::string PathBytes(const wxString& path)
{
    const wxScopedCharBuffer bytes = path.mb_str(wxConvFile);
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
}

bool ToPath(const std::string& bytes, wxString& path)
{
    path = wxString(bytes.c_str(), wxConvFile);
    return !path.empty() || bytes.empty();
}

bool IsFolder(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
