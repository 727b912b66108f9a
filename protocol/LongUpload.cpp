#include "protocol/LongProtocol.h"

int CLongProtocol::upload(wxString, wxString, long, long)
{
    return UPLOAD_OK; // to be written
}
