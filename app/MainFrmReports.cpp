// The worker's reports, handled on the GUI thread in the order they were posted.
#include "app/MainFrm.h"

#include "Kody/ReportEvent.h"
#include "Kody/Watek.h"
#include "app/App.h"
#include "app/BarGauge.h"
#include "app/StatusFields.h"
#include "protocol/LongProtocol.h"
#include "transfer/ResultMessages.h"
#include "transfer/Words.h"
#include "dialogs/InterfaceDlg.h"
#include "dialogs/ListaDlg.h"

#include <algorithm>

namespace
{
// How long the gauge waits between two moves while a step of unknown length runs.
constexpr int kPulseMs = 100;

bool PortGone(TransferEnd end)
{
    return end == TransferEnd::PortLost || end == TransferEnd::Unavailable;
}
} // namespace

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
    case CZadanie::CMD_UPLOAD_RESULT:
    {
        m_transfers = std::max(0, m_transfers - 1);
        const bool upload = event.GetId() == CZadanie::CMD_UPLOAD_RESULT;
        ShowResult(upload ? UploadResultMessage(event.GetInt()) : DownloadResultMessage(event.GetInt()),
                   event.GetString());
        Gauge1->SetValue(0);
        // A status text alone is easily missed: what a failure means is said where it is seen.
        const wxString caption = upload ? "Send file" : "Download files";
        if (event.GetInt() != 0 && !m_closing && !event.GetString().empty())
            ShowMessage(event.GetString(), caption);
        else if (event.GetInt() != 0 && !m_closing && PortGone(ReportEnd(event)))
            m_portBoxCaption = caption;
        break;
    }
    case CZadanie::CMD_FILE_NAME:
        // The list has come (or failed): what follows is read from the worker's memory.
        StopPulse();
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
        StopPulse();
        // The integer carries the download's result: a failed file says so, then the rest go on.
        const wxString message = DownloadResultMessage(event.GetInt());
        const bool failed = event.GetInt() != 0;
        const wxString text =
            !failed || message.empty() ? event.GetString() : event.GetString() + ": " + message;
        const wxString sentence = failed ? ReportSentence(event) : wxString();
        ShowResult(text, sentence);
        ++m_chainFiles;
        // Without the port every later file would fail the same way.
        if (m_fileChain && PortGone(ReportEnd(event)))
        {
            m_portEndFile = event.GetString();
            break;
        }
        if (failed)
            m_failedFiles.Add(sentence.empty() ? text : text + "\n    " + sentence);
        QueueNextListedFile();
        break;
    }
    case CZadanie::CMD_PROGRESS:
        if (event.GetInt() == CLongProtocol::kProgressActivity)
            Gauge1->Pulse();
        else // the block bootloader may report more than 100 after a short last block
        {
            m_pulse.Stop(); // a share of a known whole now
            Gauge1->SetValue(std::clamp(event.GetInt(), 0, Gauge1->GetRange()));
        }
        break;
    case CZadanie::CMD_STATUS_TEXT:
        SetStatusText(event.GetString(), 0);
        if (!m_portBoxCaption.empty())
        {
            const wxString caption = m_portBoxCaption;
            m_portBoxCaption.clear();
            if (!m_closing)
                ShowMessage(event.GetString(), caption);
        }
        else if (!m_portEndFile.empty())
        {
            m_failedFiles.Add(m_portEndFile + ": " + event.GetString());
            m_portEndFile.clear();
            EndFileChain(event.GetString());
        }
        else if (m_fileChain && m_listing)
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
    {
        m_chainFolder = listDialog->GetFolder();
        const wxString path = m_closing ? wxString() : listDialog->PobierzNazwePliku();
        if (!path.empty())
            return Queue(CZadanie::CMD_DOWNLOAD_FILE, path);
        SetStatusText("No files chosen", 0);
        EndFileChain();
    }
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

void MainFrm::EndFileChain(const wxString& portText)
{
    if (!m_fileChain)
        return;
    m_fileChain = false;
    m_portEndFile.clear();
    StopPulse();
    m_listing = false;
    const wxString note = m_chainFiles > 0 ? m_listNote : wxString();
    m_listNote.clear();
    if (m_chainFiles > 0)
        SetStatusText(portText.empty() ? wxString::FromUTF8(FilesSavedText(m_chainFiles - m_failedFiles.size(),
                                                                 m_chainFolder.utf8_string()))
                                       : portText,
                      0);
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

void MainFrm::StartPulse()
{
    Gauge1->Pulse();
    m_pulse.Start(kPulseMs);
}

void MainFrm::StopPulse()
{
    m_pulse.Stop();
    Gauge1->SetValue(0);
}
