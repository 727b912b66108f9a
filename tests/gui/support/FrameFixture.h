/*
 * Runs a main window in which tests send menu commands and worker reports and read back the status
 * bar and the queued jobs. The Open dialog is replaced by a queue of answers, so Open() first
 * stores an answer and then sends the menu command that uses it up. Events are handled on the
 * calling thread, so results can be checked as soon as a helper returns.
 */
#pragma once

#include "app/MainFrm.h"
#include "dialogs/InterfaceDlg.h"
#include "tests/gui/support/GuiTest.h"

#include <wx/statusbr.h>

#include <deque>

// A main window whose Open dialog answers from a script, with the settings dialog as its child.
class ScriptedFrm : public MainFrm
{
public:
    ScriptedFrm() : MainFrm(nullptr, wxID_ANY, wxDefaultPosition, wxDefaultSize) {}
    std::deque<OpenChoice> openAnswers;
    wxString offeredFolder;

    // Needs an answer in the queue: front() on an empty deque is undefined behaviour. The offered
    // folder is kept so that a test can check it.
    OpenChoice AskForImageFile(const wxString& startFolder) override
    {
        offeredFolder = startFolder;
        OpenChoice choice = openAnswers.front();
        openAnswers.pop_front();
        return choice;
    }
};

class FrameFixture : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        frame = new ScriptedFrm;
        wxGetApp().CreateInterfaceDlg(frame);
    }
    void TearDown() override
    {
        // A test that destroys the window itself has to set frame to null, or it would be
        // destroyed twice.
        if (frame)
        {
            frame->Destroy();
            WaitUntil([] { return wxTopLevelWindows.empty(); });
        }
        GuiFixture::TearDown();
    }

    void Command(long id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(event);
    }
    // Delivers a report as the worker does and lets the window handle it.
    void Report(CZadanie::tCOMMANDS code, const wxString& text = wxString(), int value = 0,
                TransferEnd end = TransferEnd::Ok, const wxString& sentence = wxString())
    {
        frame->GetQueue()->Raportuj(code, text, value, end, sentence);
        ProcessEvents();
    }
    wxString Status(int field) { return frame->GetStatusBar()->GetStatusText(field); }
    // The jobs queued so far, as "code text", taken off the queue.
    std::vector<std::string> TakeJobs()
    {
        std::vector<std::string> jobs;
        while (frame->GetQueue()->Stacksize() > 0)
        {
            // Taking a job removes it, so a second call returns only what was queued since.
            const CZadanie job = frame->GetQueue()->PobierzZadanie();
            jobs.push_back(std::to_string(job.GetCode()) +
                           (job.GetText().empty() ? "" : " " + job.GetText().utf8_string()));
        }
        return jobs;
    }
    void Open(const wxString& path, int filter, const wxString& folder = "/images")
    {
        MainFrm::OpenChoice choice;
        choice.confirmed = true;
        choice.path = path;
        choice.folder = folder;
        choice.filterIndex = filter;
        frame->openAnswers.push_back(choice);
        Command(MainFrm::ID_MENUITEM1);
    }

    ScriptedFrm* frame = nullptr;
};

using JobList = std::vector<std::string>;
