// The menu commands: each checks, shows a text or a message, and queues jobs for the worker.
#include "app/MainFrm.h"

#include "app/App.h"
#include "dialogs/InterfaceDlg.h"
#include "dialogs/ListaDlg.h"

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

namespace
{
const wxString kNoFile = "Select file";

// What each filter of the Open dialog adds to a name that lacks its extension.
struct Completion
{
    const char* lower;
    const char* upper;
};
const Completion kCompletions[5] = {
    {nullptr, nullptr}, {".bin", ".BIN"}, {".hex", ".HEX"}, {".s19", ".S19"}, {nullptr, nullptr}};
} // namespace

MainFrm::OpenChoice MainFrm::AskForImageFile(const wxString& startFolder)
{
    wxFileDialog dialog(this, "File selection", wxString(), wxString(),
                        "All memory files (*.bin,*.hex,*.s19)|*.bin;*.hex;*.s19|"
                        "Binary files (*.bin) |*.bin|Hexdecimal files (*.hex) |*.hex|"
                        "Files in S19 format (*.s19) |*.s19|All files (*.*)|*.*",
                        wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
    dialog.CentreOnParent(wxBOTH);
    dialog.SetDirectory(startFolder);
    OpenChoice choice;
    if (dialog.ShowModal() == wxID_OK)
    {
        choice.confirmed = true;
        choice.path = dialog.GetPath();
        choice.folder = dialog.GetDirectory();
        choice.filterIndex = dialog.GetFilterIndex();
    }
    return choice;
}

void MainFrm::OnMenuOtworzSelected(wxCommandEvent&)
{
    const OpenChoice choice = AskForImageFile(wxGetApp().GetParam("/Settings/FileFolder"));
    if (!choice.confirmed)
        return;
    selectedFile = choice.path;
    // The chosen file's folder: a path typed into the chooser may lie outside the folder shown.
    const wxString folder = choice.path.find('/') == wxString::npos
                                ? choice.folder
                                : choice.path.BeforeLast('/').empty() ? wxString("/")
                                                                      : choice.path.BeforeLast('/');
    wxGetApp().SetParam("/Settings/FileFolder", folder);
    if (choice.filterIndex > 0 && choice.filterIndex < 5)
    {
        const Completion& c = kCompletions[choice.filterIndex];
        if (c.lower && !selectedFile.Contains(c.lower) && !selectedFile.Contains(c.upper))
            selectedFile += c.lower;
    }
    ShowChosenFile();
}

void MainFrm::OnMenuWyjdzSelected(wxCommandEvent&)
{
    Close(false);
}

void MainFrm::OnMenuPamiecSelected(wxCommandEvent& event)
{
    // A menu command sent as an event does not tick the radio item by itself.
    if (wxMenuItem* item = mnuPamiec->FindItem(event.GetId()))
        item->Check(true);
    GetSelectedMemory();
}

void MainFrm::OnMenuUstawieniaSelected(wxCommandEvent&)
{
    InterfaceDlg* dialog = wxGetApp().GetInterfaceDlg();
    // An adapter plugged in since start-up is offered; not while a transfer holds its port,
    // which the probe would take for busy.
    if (!TransferRunning())
        dialog->RefreshPorts();
    dialog->ShowModal();
    Queue(CZadanie::CMD_SET_PROTOCOL, "LONG");
    Queue(CZadanie::CMD_SET_INTERFACE, dialog->PobierzParametryInterfejsu("COM"));
}

void MainFrm::OnMenuOdczytSelected(wxCommandEvent&)
{
    const wxString memory = GetSelectedMemory();
    try
    {
        if (memory == "Data QL series")
        {
            SetStatusText("Download in progress...", 0);
            // One list at a time: a second would list every name twice and show the selection
            // twice; nor may it clear the ticked files still waiting.
            if (m_fileChain)
                return;
            m_fileChain = true;
            m_failedFiles.clear();
            m_chainFiles = 0;
            m_listing = true;
            m_listNote.clear();
            listDialog->WyczyscListe();
            Queue(CZadanie::CMD_LIST_FILES);
        }
        else if (selectedFile == kNoFile)
            ShowMessage("No selected file", "Select file");
        else if (memory == "Bootloader K, M, R series")
            ShowMessage("Downloading bootloader is not available.", "Download bootloader");
        else if (!Refused(TransferKind::Download, memory, "Download files") && MayReplace(memory))
        {
            SetStatusText("Download in progress...", 0);
            Queue(CZadanie::CMD_DOWNLOAD, selectedFile);
        }
    }
    catch (...)
    {
        SetStatusText("Read error", 0);
    }
}

void MainFrm::OnMenuZapisSelected(wxCommandEvent&)
{
    const wxString memory = GetSelectedMemory();
    if (selectedFile == kNoFile)
    {
        ShowMessage("Select file", "No selected file");
        return;
    }
    if (Refused(TransferKind::Upload, memory, "Send file"))
        return;
    SetStatusText("Upload in progress...", 0);
    try
    {
        Queue(CZadanie::CMD_UPLOAD, selectedFile);
    }
    catch (...)
    {
        SetStatusText("Upload error", 0);
    }
}

bool MainFrm::Refused(TransferKind kind, const wxString& memory, const wxString& caption)
{
    const wxString refusal = TransferRefusal(kind, memory.ToStdString());
    if (refusal.empty())
        return false;
    ShowMessage(refusal.Left(1).Upper() + refusal.Mid(1), caption);
    return true;
}

bool MainFrm::MayReplace(const wxString& memory)
{
    if (!wxFileExists(selectedFile))
        return true;
    wxMessageDialog box(this,
                        wxString::Format("Replace %s with the contents of %s?",
                                         selectedFile.AfterLast('/'), memory),
                        "Download files", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE);
    return box.ShowModal() == wxID_YES;
}

void MainFrm::ShowMessage(const wxString& message, const wxString& caption)
{
    wxMessageDialog box(this, message, caption, wxOK | wxCENTRE);
    box.ShowModal();
}
