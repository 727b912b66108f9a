#pragma once

#include "Kody/Kolejka.h"
#include "Kody/TransferStop.h"
#include "transfer/Requests.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>
#include <string>

class BarGauge;
class wxMenu;
class wxMenuBar;
class wxMenuItem;
class wxPanel;
class wxStaticBitmap;
class StatusBarWithResult;
class ListaDlg;

// The main window: logo, gauge, menus, status bar. Its handlers check, show and queue jobs;
// the work is the worker's.
class MainFrm : public wxFrame
{
public:
    MainFrm(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
    ~MainFrm() override;

    void UruchomWatek();
    // The checked memory's name ("None" when none is), also queued to the worker.
    wxString GetSelectedMemory();

    void OnMenuOtworzSelected(wxCommandEvent& event);
    void OnMenuWyjdzSelected(wxCommandEvent& event);
    void OnMenuPamiecSelected(wxCommandEvent& event);
    void OnMenuUstawieniaSelected(wxCommandEvent& event);
    void OnMenuOdczytSelected(wxCommandEvent& event);
    void OnMenuZapisSelected(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnThread(wxThreadEvent& event);

    static const long ID_STATICBITMAP1;
    static const long ID_GAUGE1;
    static const long ID_PANEL1;
    static const long ID_MENUITEM1;
    static const long ID_MENUITEM2;
    static const long ID_MENUPAMIECB0;
    static const long ID_MENUPAMIECT0;
    static const long ID_MENUPAMIECT1;
    static const long ID_MENUPAMIECE1;
    static const long ID_MENUPAMIECE2;
    static const long ID_MENUPAMIECE3;
    static const long ID_MENUPAMIECE4;
    static const long ID_MENUITEM8;
    static const long ID_MENUITEM9;
    static const long ID_MENUITEM10;
    static const long ID_STATUSBAR1;

    // Field 0 while the window waits for a transfer to end before it closes.
    static const char* const kClosingText;

    // Reached by tests: what the window shares with the worker and its file dialog.
    CKolejka* GetQueue() { return queue.get(); }
    TransferStop* GetTransferStop() { return &transferStop; }
    ListaDlg* GetListDialog() { return listDialog; }
    const wxString& GetSelectedFile() const { return selectedFile; }
    // Field 0's tooltip: what the last result means while one that failed stands there, else the
    // field's own text.
    wxString GetResultTip() const;

    // The Open command's file chooser, replaceable so tests can answer it.
    struct OpenChoice
    {
        bool confirmed = false;
        wxString path;
        wxString folder;
        int filterIndex = 0;
    };
    virtual OpenChoice AskForImageFile(const wxString& startFolder);

private:
    void Queue(CZadanie::tCOMMANDS code, const wxString& text = wxString());
    void ShowMessage(const wxString& message, const wxString& caption);
    // Whether the user would rather stop the upload to memory, whose image is going out, than
    // wait for its end.
    bool AskToStop(const std::string& memory);
    // Whether the download from memory may overwrite selectedFile: asked only when it exists.
    bool MayReplace(const wxString& memory);
    // Logo centred, gauge across: the window may be wider than the logo needs.
    void PlaceControls(int width);
    void ShowChosenFile();
    // The gauge moves while a step of unknown length (the list, a data file) runs.
    void StartPulse();
    void StopPulse();
    // Shows why memory cannot take the transfer, and returns true, when it cannot.
    bool Refused(TransferKind kind, const wxString& memory, const wxString& caption);
    // A transfer's result in field 0, with what it means as the field's tooltip.
    void ShowResult(const wxString& message, const wxString& sentence);
    void StartFileDownloads(int dialogResult);
    void QueueNextListedFile();
    // The end of the names or of a file-list chain's reports.
    void EndOfList(int result);
    // portText: the chain ended at a port that was gone, and this says so.
    void EndFileChain(const wxString& portText = wxString());
    // True while a job that reaches the device is queued or running, or a file-list chain is on.
    bool TransferRunning() const { return m_transfers > 0 || m_fileChain; }

    StatusBarWithResult* StatusBar1 = nullptr;
    wxMenuItem* mnuUstawienia = nullptr;
    wxMenu* mnuPamiec = nullptr;
    wxMenuItem* mnuPamiecE4 = nullptr;
    wxStaticBitmap* StaticBitmap1 = nullptr;
    wxMenuItem* mnuPamiecE2 = nullptr;
    wxMenuItem* mnuWyjdz = nullptr;
    wxMenuBar* MenuBar1 = nullptr;
    wxMenu* mnuPolaczenie = nullptr;
    wxMenuItem* mnuOtworz = nullptr;
    wxMenuItem* mnuPamiecE1 = nullptr;
    wxPanel* Panel1 = nullptr;
    wxMenuItem* mnuPamiecT1 = nullptr;
    wxMenu* mnuPlik = nullptr;
    wxMenuItem* mnuZapis = nullptr;
    wxMenuItem* mnuPamiecT0 = nullptr;
    wxMenuItem* mnuPamiecB0 = nullptr;
    BarGauge* Gauge1 = nullptr;
    wxMenuItem* mnuPamiecE3 = nullptr;
    wxMenuItem* mnuOdczyt = nullptr;
    wxMenu* mnuOperacje = nullptr;

    wxString selectedFile;
    // From Download files with the data memory until the chain's last file is done, the
    // selection is cancelled or the list failed: a second one would list names twice.
    bool m_fileChain = false;
    // Device jobs queued whose result has not come yet.
    int m_transfers = 0;
    bool m_closing = false;
    bool m_askingToStop = false;
    // The files of the chain that failed, with their messages, and how many were fetched.
    wxArrayString m_failedFiles;
    size_t m_chainFiles = 0;
    // While the list comes in, and what the worker said of it (names it left out): said again at
    // the chain's end, since each file's status overwrites it.
    bool m_listing = false;
    wxString m_listNote;
    // The chain's file whose port was lost or could not be opened: the port's text, which the
    // worker reports next, ends the chain.
    wxString m_portEndFile;
    // A Send file or Download files whose port could not be opened: the port's text, which the
    // worker reports next, is shown under this caption.
    wxString m_portBoxCaption;
    // Where the chain's files go, as the file dialog had it.
    wxString m_chainFolder;
    wxTimer m_pulse;
    std::unique_ptr<CKolejka> queue;
    TransferStop transferStop; // the worker's too, until its last report
    ListaDlg* listDialog = nullptr; // owned; destroyed with this window

    wxDECLARE_EVENT_TABLE();
};
