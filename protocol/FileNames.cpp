#include "protocol/FileNames.h"

#include <wx/strconv.h>

void UseByteExactFileNames()
{
    // The toolkit's own choices map such bytes to other bytes (UTF-8 of Latin-1) or read a
    // backslash and three digits in a real name as an escape.
    static wxMBConvUTF8 byteExact(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    wxConvFileName = &byteExact;
}
