// The worker's reports, handled on the GUI thread in the order they were posted.
#include "app/MainFrm.h"

#include "Kody/Watek.h"
#include "app/App.h"
#include "protocol/ResultMessages.h"
#include "dialogs/InterfaceDlg.h"
#include "dialogs/ListaDlg.h"

#include <wx/gauge.h>

#include <algorithm>

void MainFrm::OnThread(wxThreadEvent& event)
{
    switch (event.GetId())
    {
    case CZadanie::CMD_EXIT:
        SetStatusText("Communication finished", 0);
        Destroy();
        break;
    case CZadanie::CMD_THREAD_STARTED:
        GetSelectedMemory();
        Queue(CZadanie::CMD_SET_PROTOCOL, "LONG");
        Queue(CZadanie::CMD_SET_INTERFACE,
              wxGetApp().GetInterfaceDlg()->PobierzParametryInterfejsu("COM"));
        break;
    case CZadanie::CMD_MEMORY_SHOWN:
        SetStatusText(event.GetString(), 1);
        break;
    case CZadanie::CMD_DOWNLOAD_RESULT:
        SetStatusText(DownloadResultMessage(event.GetInt()), 0);
        Gauge1->SetValue(0);
        break;
    case CZadanie::CMD_UPLOAD_RESULT:
        SetStatusText(UploadResultMessage(event.GetInt()), 0);
        Gauge1->SetValue(0);
        break;
    case CZadanie::CMD_FILE_NAME:
        if (!event.GetString().empty())
        {
            listDialog->DodajNazwePliku(event.GetString());
            Queue(CZadanie::CMD_NEXT_FILE_NAME);
        }
        else if (event.GetInt() == CWatekRoboczy::kListSentNothing)
            SetStatusText(CWatekRoboczy::kNothingListed, 0);
        else if (event.GetInt() != 0)
        {
            // The list failed: its names are not the device's, and there is nothing to choose.
            const wxString message = DownloadResultMessage(event.GetInt());
            if (!message.empty())
                SetStatusText(message, 0);
        }
        else
            StartFileDownloads(listDialog->ShowModal());
        break;
    case CZadanie::CMD_FILE_DOWNLOADED:
    {
        // The integer carries the download's result: a failed file says so, then the rest go on.
        const wxString message = DownloadResultMessage(event.GetInt());
        SetStatusText(event.GetInt() == 0 || message.empty()
                          ? event.GetString()
                          : event.GetString() + ": " + message,
                      0);
        QueueNextListedFile();
        break;
    }
    case CZadanie::CMD_PROGRESS:
        // The block bootloader may report more than 100 after a short last block.
        Gauge1->SetValue(std::clamp(event.GetInt(), 0, Gauge1->GetRange()));
        break;
    case CZadanie::CMD_STATUS_TEXT:
        SetStatusText(event.GetString(), 0);
        break;
    default:
        event.Skip();
        break;
    }
}

void MainFrm::StartFileDownloads(int dialogResult)
{
    if (dialogResult == wxID_OK)
        QueueNextListedFile();
    else
        SetStatusText("No selected file", 0);
}

void MainFrm::QueueNextListedFile()
{
    const wxString path = listDialog->PobierzNazwePliku();
    if (!path.empty())
        Queue(CZadanie::CMD_DOWNLOAD_FILE, path);
}
