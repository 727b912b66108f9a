#include "app/App.h"

#include "app/MainFrm.h"
#include "dialogs/InterfaceDlg.h"
#include "config/UserConfigFile.h"
#include "files/FileNames.h"

#include <wx/frame.h>
#include <wx/image.h>

DorvaneLoaderDlgApp::DorvaneLoaderDlgApp()
{
    // The windows' WM_CLASS, which the desktop entry's StartupWMClass names: fixed here rather
    // than taken from however the program was started.
    SetAppName("mirolan-loader");
}
DorvaneLoaderDlgApp::~DorvaneLoaderDlgApp() = default;

bool DorvaneLoaderDlgApp::OnInit()
{
    UseByteExactFileNames();
    CreateConfig();
    mainFrm = new MainFrm(nullptr, wxID_ANY, wxDefaultPosition, wxDefaultSize);
    CreateInterfaceDlg(mainFrm);
    SetTopWindow(mainFrm);
    mainFrm->UruchomWatek();
    mainFrm->Show();
    ShowSettingsFileNote();
    return true;
}

int DorvaneLoaderDlgApp::OnExit()
{
    // Bounded: a worker that hangs must not keep the program from ending.
    for (const auto& end : workerEnds)
        end->Wait(std::chrono::seconds(5));
    DeleteConfig();
    return 0;
}

ThreadEnd* DorvaneLoaderDlgApp::NewWorkerEnd()
{
    workerEnds.push_back(std::make_unique<ThreadEnd>());
    return workerEnds.back().get();
}

void DorvaneLoaderDlgApp::CreateConfig()
{
    registration.reset();
    config = std::make_unique<CProgramConfig>();
    config->LoadConfig();
    registration = std::make_unique<SettingsRegistration>(*this);
}

void DorvaneLoaderDlgApp::DeleteConfig()
{
    registration.reset();
    config.reset();
}

wxString DorvaneLoaderDlgApp::GetParam(const wxString& key)
{
    return config ? config->GetParam(key) : wxString();
}

void DorvaneLoaderDlgApp::SetParam(const wxString& key, const wxString& value)
{
    if (config)
        config->SetParam(key, value);
    ShowSettingsFileNote();
}

void DorvaneLoaderDlgApp::ShowSettingsFileNote()
{
    // Kept until there is a status field to say it in; not one of a window on its way out.
    auto* frame = wxDynamicCast(GetTopWindow(), wxFrame);
    if (!frame || frame->IsBeingDeleted() || !frame->GetStatusBar())
        return;
    const wxString note = TakeUserConfigNote();
    if (!note.empty())
        frame->SetStatusText(note.Left(1).Upper() + note.Mid(1), 0);
}

InterfaceDlg* DorvaneLoaderDlgApp::CreateInterfaceDlg(wxWindow* parent)
{
    interfaceDlg = new InterfaceDlg(parent, 1, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX |
                                        wxSTAY_ON_TOP);
    return interfaceDlg;
}

InterfaceDlg* DorvaneLoaderDlgApp::GetInterfaceDlg()
{
    return interfaceDlg;
}
