// Closing the window: the worker ends first, and a transfer under way is cut short or waited for.
#include "app/MainFrm.h"

#include "transfer/UploadEnd.h"

#include <wx/msgdlg.h>

void MainFrm::OnClose(wxCloseEvent&)
{
    // The question's own event loop may bring another close request: the answer is for both.
    if (m_askingToStop)
        return;
    // A wait with nothing of an image sent yet ends at once; so does every transfer queued
    // before. Once some of an image has gone out, the user chooses.
    const TransferStop::OnClose close = transferStop.Closing();
    if (close.step == TransferStop::Step::Ask && AskToStop(close.memory))
        transferStop.Stop();
    // The window stays until the worker has finished what was queued before and says so.
    m_closing = true;
    if (TransferRunning())
        SetStatusText(kClosingText, 0);
    Queue(CZadanie::CMD_EXIT);
}

bool MainFrm::AskToStop(const std::string& memory)
{
    const wxString shown = wxString::FromUTF8(ShownMemory(memory));
    wxMessageDialog box(this, "The upload to " + shown + " has not finished.", "Send file",
                        wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE);
    box.SetYesNoLabels("Stop now (" + shown + " will hold a partial image)", "Wait for the end");
    m_askingToStop = true;
    const int answer = box.ShowModal();
    m_askingToStop = false;
    return answer == wxID_YES;
}
