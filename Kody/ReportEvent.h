#pragma once

#include "transfer/Outcome.h"

#include <wx/event.h>

// The worker's report: an event whose id is the report code, with a text and an integer.
// wxThreadEvent, because it lives in the base library and copies its string deeply when it is
// queued across threads. (The toolkit already has a wxEVT_THREAD of its own, so ours has its
// own name.)
wxDECLARE_EVENT(wxEVT_WORKER_REPORT, wxThreadEvent);

// Event table entry for the reports, any id.
#define EVT_WORKER_REPORT(func) \
    wx__DECLARE_EVT1(wxEVT_WORKER_REPORT, wxID_ANY, wxThreadEventHandler(func))

// How the transfer a result report is about ended; Ok for every other report.
TransferEnd ReportEnd(const wxThreadEvent& report);
// What a failed file's download means, where the report's text is the file's name; else empty.
wxString ReportSentence(const wxThreadEvent& report);
