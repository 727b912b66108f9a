#include "protocol/LongProtocol.h"

int CLongProtocol::download(wxString, wxString, long, long)
{
    return DOWNLOAD_OK; // to be written
}

int CLongProtocol::PobierzListePlikow(wxArrayString&, long, long)
{
    return 0; // to be written
}
