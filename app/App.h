#pragma once

#include "Kody/ThreadEnd.h"
#include "config/ProgramConfig.h"
#include "config/SettingsAccess.h"

#include <wx/app.h>

#include <memory>
#include <vector>

class MainFrm;
class InterfaceDlg;

// The application object: owns the settings store and is the one door to it and to the
// interface settings dialog. The door is registered with config/ while the store exists, so that
// the dialogs reach the store without knowing the application.
class DorvaneLoaderDlgApp : public wxApp, public SettingsAccess
{
public:
    DorvaneLoaderDlgApp();
    ~DorvaneLoaderDlgApp() override;

    bool OnInit() override;
    int OnExit() override;

    wxString GetParam(const wxString& key) override;
    void SetParam(const wxString& key, const wxString& value) override;
    InterfaceDlg* GetInterfaceDlg();

    // The first step of start-up on its own: the store, every missing key given its default.
    // Tests build windows on top of it without the rest of start-up.
    void CreateConfig();
    void DeleteConfig();
    // Step 3 of start-up: the interface settings dialog, hidden, as a child of parent.
    InterfaceDlg* CreateInterfaceDlg(wxWindow* parent);
    // Where a worker thread says it has gone for good. The window is destroyed on the worker's
    // last report, while the thread is still leaving: the program waits for this before the
    // toolkit is taken down under it.
    ThreadEnd* NewWorkerEnd();

private:
    // Trouble with the settings file, in the main window's status field, once.
    void ShowSettingsFileNote();

    MainFrm* mainFrm = nullptr;           // the toolkit owns it as the top window
    InterfaceDlg* interfaceDlg = nullptr; // child of the main window
    std::unique_ptr<CProgramConfig> config;
    std::unique_ptr<SettingsRegistration> registration; // while config exists
    std::vector<std::unique_ptr<ThreadEnd>> workerEnds;
};

wxDECLARE_APP(DorvaneLoaderDlgApp);
