// The worker's reports, handled on the GUI thread in the order they were posted.
#include "app/MainFrm.h"

#include "Kody/Watek.h"
#include "app/App.h"
#include "app/StatusFields.h"
#include "protocol/LongProtocol.h"
#include "transfer/ResultMessages.h"
#include "dialogs/InterfaceDlg.h"
#include "dialogs/ListaDlg.h"

#include <wx/gauge.h>

#include <algorithm>

const char* const MainFrm::kClosingText = "Closing after the transfer...";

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
        m_transfers = std::max(0, m_transfers - 1);
        ShowResult(DownloadResultMessage(event.GetInt()), event.GetString());
        Gauge1->SetValue(0);
        break;
    case CZadanie::CMD_UPLOAD_RESULT:
        m_transfers = std::max(0, m_transfers - 1);
        ShowResult(UploadResultMessage(event.GetInt()), event.GetString());
        Gauge1->SetValue(0);
        break;
    case CZadanie::CMD_FILE_NAME:
        // Names outside a chain (a report that crossed a cancelled one) are not listed.
        if (!m_fileChain)
            break;
        if (!event.GetString().empty())
        {
            listDialog->DodajNazwePliku(event.GetString());
            Queue(CZadanie::CMD_NEXT_FILE_NAME);
        }
        else
            EndOfList(event.GetInt());
        break;
    case CZadanie::CMD_FILE_DOWNLOADED:
    {
        m_transfers = std::max(0, m_transfers - 1);
        // The integer carries the download's result: a failed file says so, then the rest go on.
        const wxString message = DownloadResultMessage(event.GetInt());
        const wxString text = event.GetInt() == 0 || message.empty()
                                  ? event.GetString()
                                  : event.GetString() + ": " + message;
        SetStatusText(text, 0);
        ++m_chainFiles;
        if (event.GetInt() != 0)
            m_failedFiles.Add(text);
        QueueNextListedFile();
        break;
    }
    case CZadanie::CMD_PROGRESS:
        if (event.GetInt() == CLongProtocol::kProgressActivity)
            Gauge1->Pulse();
        else // the block bootloader may report more than 100 after a short last block
            Gauge1->SetValue(std::clamp(event.GetInt(), 0, Gauge1->GetRange()));
        break;
    case CZadanie::CMD_STATUS_TEXT:
        SetStatusText(event.GetString(), 0);
        if (m_fileChain && m_listing)
            m_listNote = event.GetString();
        break;
    default:
        event.Skip();
        break;
    }
    // Whatever a report said, the user must still see why the window has not gone yet.
    if (m_closing && event.GetId() != CZadanie::CMD_EXIT && TransferRunning())
        SetStatusText(kClosingText, 0);
}

void MainFrm::ShowResult(const wxString& message, const wxString& sentence)
{
    SetStatusText(message, 0);
    StatusBar1->SetResultSentence(sentence);
}

wxString MainFrm::GetResultTip() const
{
    return StatusBar1->TipAt(0);
}

void MainFrm::EndOfList(int result)
{
    m_listing = false;
    if (result == CWatekRoboczy::kListSentNothing)
    {
        SetStatusText(CWatekRoboczy::kNothingListed, 0);
        return EndFileChain();
    }
    if (result != 0)
    {
        // The list failed: its names are not the device's, and there is nothing to choose.
        const wxString message = DownloadResultMessage(result);
        if (!message.empty())
            SetStatusText(message, 0);
        return EndFileChain();
    }
    // Closing: nothing more is fetched. Shown already: never a second time.
    if (m_closing || listDialog->IsModal())
        return EndFileChain();
    StartFileDownloads(listDialog->ShowModal());
}

void MainFrm::StartFileDownloads(int dialogResult)
{
    if (dialogResult == wxID_OK)
        QueueNextListedFile();
    else
    {
        SetStatusText("No selected file", 0);
        EndFileChain();
    }
}

void MainFrm::QueueNextListedFile()
{
    const wxString path = m_closing ? wxString() : listDialog->PobierzNazwePliku();
    if (!path.empty())
        Queue(CZadanie::CMD_DOWNLOAD_FILE, path);
    else
        EndFileChain();
}

void MainFrm::EndFileChain()
{
    if (!m_fileChain)
        return;
    m_fileChain = false;
    Gauge1->SetValue(0);
    m_listing = false;
    const wxString note = m_chainFiles > 0 ? m_listNote : wxString();
    m_listNote.clear();
    if ((m_failedFiles.empty() && note.empty()) || m_closing)
        return;
    // A failure shown only in the status bar is overwritten by the next file's name.
    wxString message;
    if (!m_failedFiles.empty())
    {
        message = wxString::Format("%zu of %zu files failed:", m_failedFiles.size(), m_chainFiles);
        for (const wxString& failure : m_failedFiles)
            message += "\n" + failure;
    }
    if (!note.empty())
        message += (message.empty() ? "" : "\n") + note;
    m_failedFiles.clear();
    ShowMessage(message, "Download files");
}
