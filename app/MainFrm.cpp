#include "app/MainFrm.h"

#include "Kody/ReportEvent.h"
#include "Kody/Watek.h"
#include "app/App.h"
#include "app/BarGauge.h"
#include "app/StatusFields.h"
#include "dialogs/ListaDlg.h"
#include "resources/Resources.h"

#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/statusbr.h>

#include <algorithm>

// Drawn in this order so the seven memory ids are consecutive: item i is ID_MENUPAMIECB0 + i.
const long MainFrm::ID_STATICBITMAP1 = wxNewId();
const long MainFrm::ID_GAUGE1 = wxNewId();
const long MainFrm::ID_PANEL1 = wxNewId();
const long MainFrm::ID_MENUITEM1 = wxNewId();
const long MainFrm::ID_MENUITEM2 = wxNewId();
const long MainFrm::ID_MENUPAMIECB0 = wxNewId();
const long MainFrm::ID_MENUPAMIECT0 = wxNewId();
const long MainFrm::ID_MENUPAMIECT1 = wxNewId();
const long MainFrm::ID_MENUPAMIECE1 = wxNewId();
const long MainFrm::ID_MENUPAMIECE2 = wxNewId();
const long MainFrm::ID_MENUPAMIECE3 = wxNewId();
const long MainFrm::ID_MENUPAMIECE4 = wxNewId();
const long MainFrm::ID_MENUITEM8 = wxNewId();
const long MainFrm::ID_MENUITEM9 = wxNewId();
const long MainFrm::ID_MENUITEM10 = wxNewId();
const long MainFrm::ID_STATUSBAR1 = wxNewId();

wxBEGIN_EVENT_TABLE(MainFrm, wxFrame)
    EVT_WORKER_REPORT(MainFrm::OnThread)
wxEND_EVENT_TABLE()

namespace
{
// Stands for "no file chosen" in selectedFile. The menu commands compare with their own copy of
// this text, so the two must stay equal, or the text itself would be queued as a file's path.
const wxString kNoFile = "Select file";
const wxSize kClientSize(496, 326);
} // namespace

MainFrm::MainFrm(wxWindow* parent, wxWindowID id, const wxPoint&, const wxSize&)
{
    Create(parent, id, "Mirolan Loader v0.9", wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX, "id");
    SetClientSize(kClientSize);

    Panel1 = new wxPanel(this, ID_PANEL1, wxPoint(0, 0), wxSize(496, 327), wxTAB_TRAVERSAL,
                         "ID_PANEL1");
    StaticBitmap1 = new wxStaticBitmap(Panel1, ID_STATICBITMAP1, wxNullBitmap, wxPoint(48, 0),
                                       wxSize(389, 272), wxSIMPLE_BORDER, "ID_STATICBITMAP1");
    Gauge1 = new BarGauge(Panel1, ID_GAUGE1, 100, wxPoint(0, 272), wxSize(496, 16),
                          wxGA_HORIZONTAL | wxGA_SMOOTH, "ID_GAUGE1");

    // Mnemonics and accelerators are the toolkit's markup: GetItemLabelText gives the plain
    // memory names the window compares, sends and stores.
    MenuBar1 = new wxMenuBar();
    mnuPlik = new wxMenu();
    mnuOtworz = mnuPlik->Append(ID_MENUITEM1, "&Open\tCtrl+O");
    mnuWyjdz = mnuPlik->Append(ID_MENUITEM2, "E&xit\tCtrl+Q");
    MenuBar1->Append(mnuPlik, "&File");
    mnuPamiec = new wxMenu();
    mnuPamiecB0 = mnuPamiec->AppendRadioItem(ID_MENUPAMIECB0, "&Bootloader K, M, R series");
    mnuPamiecT0 = mnuPamiec->AppendRadioItem(ID_MENUPAMIECT0, "Bootloader &QL series");
    mnuPamiecT1 = mnuPamiec->AppendRadioItem(ID_MENUPAMIECT1, "&Data QL series");
    mnuPamiecE1 = mnuPamiec->AppendRadioItem(ID_MENUPAMIECE1, "E&1");
    mnuPamiecE2 = mnuPamiec->AppendRadioItem(ID_MENUPAMIECE2, "E&2");
    mnuPamiecE3 = mnuPamiec->AppendRadioItem(ID_MENUPAMIECE3, "E&3");
    mnuPamiecE4 = mnuPamiec->AppendRadioItem(ID_MENUPAMIECE4, "E&4");
    MenuBar1->Append(mnuPamiec, "&Memory");
    mnuPolaczenie = new wxMenu();
    mnuUstawienia = mnuPolaczenie->Append(ID_MENUITEM8, "&Settings\tCtrl+,");
    MenuBar1->Append(mnuPolaczenie, "&Connection");
    mnuOperacje = new wxMenu();
    mnuOdczyt = mnuOperacje->Append(ID_MENUITEM9, "&Download files\tCtrl+D");
    mnuZapis = mnuOperacje->Append(ID_MENUITEM10, "&Send file\tCtrl+U");
    MenuBar1->Append(mnuOperacje, "&Opertions");
    SetMenuBar(MenuBar1);

    // No size grip, as the window cannot be resized. A text too long for its field is cut with
    // "..." and shown whole as the field's tooltip.
    StatusBar1 = new StatusBarWithResult(this, ID_STATUSBAR1, wxSTB_ELLIPSIZE_END | wxSTB_SHOW_TIPS,
                                         "ID_STATUSBAR1");
    SetStatusBar(StatusBar1);

    Bind(wxEVT_MENU, &MainFrm::OnMenuOtworzSelected, this, ID_MENUITEM1);
    Bind(wxEVT_MENU, &MainFrm::OnMenuWyjdzSelected, this, ID_MENUITEM2);
    Bind(wxEVT_MENU, &MainFrm::OnMenuPamiecSelected, this, ID_MENUPAMIECB0, ID_MENUPAMIECE4);
    Bind(wxEVT_MENU, &MainFrm::OnMenuUstawieniaSelected, this, ID_MENUITEM8);
    Bind(wxEVT_MENU, &MainFrm::OnMenuOdczytSelected, this, ID_MENUITEM9);
    Bind(wxEVT_MENU, &MainFrm::OnMenuZapisSelected, this, ID_MENUITEM10);
    Bind(wxEVT_CLOSE_WINDOW, &MainFrm::OnClose, this);
    m_pulse.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Gauge1->Pulse(); }, m_pulse.GetId());

    SetIcons(GetResourceIcons("aaaa"));
    StaticBitmap1->SetBitmap(GetResourceBundle("bmp_splash"));

    // Wider rather than a smaller font: every field's usual texts and every menu title whole in
    // the theme's font.
    const int width = std::max({kClientSize.GetWidth(), FitStatusFields(StatusBar1),
                                MenuBar1->GetBestSize().GetWidth()});
    SetStatusText("Hello", 0);
    SetStatusText("None", 2);
    selectedFile = kNoFile;
    ShowChosenFile();
    // The bars take their room from the client area; give it back.
    SetClientSize(width, kClientSize.GetHeight());
    PlaceControls(width);

    const wxString stored = wxGetApp().GetParam("/Settings/Memory");
    for (size_t i = 0; i < mnuPamiec->GetMenuItemCount(); ++i)
    {
        wxMenuItem* item = mnuPamiec->FindItem(ID_MENUPAMIECB0 + static_cast<long>(i));
        if (item && item->GetItemLabelText() == stored)
        {
            item->Check(true);
            break;
        }
    }

    listDialog = new ListaDlg(this, wxID_ANY, wxDefaultPosition, wxDefaultSize);
    queue = std::make_unique<CKolejka>(this);
}

MainFrm::~MainFrm()
{
    // The menu is still alive here, as the frame's base destructor takes it down later. The
    // settings store must outlive the window for the call below.
    wxString memory = "None";
    for (size_t i = 0; i < mnuPamiec->GetMenuItemCount(); ++i)
    {
        wxMenuItem* item = mnuPamiec->FindItem(ID_MENUPAMIECB0 + static_cast<long>(i));
        if (item && item->IsChecked())
        {
            memory = item->GetItemLabelText();
            break;
        }
    }
    wxGetApp().SetParam("/Settings/Memory", memory);
    // Deleting a child window takes it off its parent's list, so the base destructor does not
    // delete it again.
    delete listDialog;
    listDialog = nullptr;
    // The queue goes with the members: the worker has ended before the window is destroyed.
}

void MainFrm::UruchomWatek()
{
    auto* worker = new CWatekRoboczy(queue.get()); // detached: frees itself when it ends
    worker->SignalEndTo(wxGetApp().NewWorkerEnd());
    worker->StopWith(&transferStop);
    worker->SetPriority(wxPRIORITY_MAX);
    worker->Run();
}

// Callers use this to send the memory ahead of their own job: with E1 ticked, a download queues
// CMD_SET_MEMORY "E1", then CMD_DOWNLOAD. With nothing ticked no job is queued.
wxString MainFrm::GetSelectedMemory()
{
    for (size_t i = 0; i < mnuPamiec->GetMenuItemCount(); ++i)
    {
        wxMenuItem* item = mnuPamiec->FindItem(ID_MENUPAMIECB0 + static_cast<long>(i));
        if (item && item->IsChecked())
        {
            const wxString name = item->GetItemLabelText();
            Queue(CZadanie::CMD_SET_MEMORY, name);
            return name;
        }
    }
    return "None";
}

void MainFrm::PlaceControls(int width)
{
    Panel1->SetSize(width, kClientSize.GetHeight() + 1);
    const wxSize logo = StaticBitmap1->GetSize();
    StaticBitmap1->Move((width - logo.GetWidth()) / 2, 0);
    Gauge1->SetSize(0, logo.GetHeight(), width, Gauge1->GetSize().GetHeight());
}

void MainFrm::ShowChosenFile()
{
    StatusBar1->ShowPath(selectedFile);
}

void MainFrm::Queue(CZadanie::tCOMMANDS code, const wxString& text)
{
    queue->DodajZadanie(CZadanie(code, text), CKolejka::PRIORITY_NORMAL);
    if (code == CZadanie::CMD_UPLOAD || code == CZadanie::CMD_DOWNLOAD ||
        code == CZadanie::CMD_DOWNLOAD_FILE)
        ++m_transfers;
    // A new transfer: what an earlier one meant is no longer what field 0 is about.
    if (code == CZadanie::CMD_UPLOAD || code == CZadanie::CMD_DOWNLOAD ||
        code == CZadanie::CMD_LIST_FILES)
        StatusBar1->SetResultSentence(wxString());
    if (code == CZadanie::CMD_LIST_FILES || code == CZadanie::CMD_DOWNLOAD_FILE)
        StartPulse();
}
