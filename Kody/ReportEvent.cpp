#include "Kody/ReportEvent.h"

wxDEFINE_EVENT(wxEVT_WORKER_REPORT, wxThreadEvent);

TransferEnd ReportEnd(const wxThreadEvent& report)
{
    const long end = report.GetExtraLong();
    return end >= static_cast<long>(TransferEnd::Ok) && end <= static_cast<long>(TransferEnd::Failed)
               ? static_cast<TransferEnd>(end)
               : TransferEnd::Ok;
}

wxString ReportSentence(const wxThreadEvent& report)
{
    return report.GetPayload<wxString>();
}
