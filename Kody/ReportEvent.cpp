/*
 * Defines the event type under which the worker's reports are posted.
 */
#include "Kody/ReportEvent.h"

wxDEFINE_EVENT(wxEVT_WORKER_REPORT, wxThreadEvent);
