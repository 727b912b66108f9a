#pragma once

// Helpers for tests that build real windows in-process (under Xvfb when there is no display).

#include <gtest/gtest.h>

#include <wx/msgdlg.h>
#include <wx/modalhook.h>

// Unmet or unexpected dialogs fail the test instead of opening an assertion dialog.
class GTestModalHook;
#define wxTEST_DIALOG_HOOK_CLASS GTestModalHook
#include <wx/testing.h>

#include "app/App.h"
#include "link/PortChoice.h"
#include "tests/support/TempHome.h"

#include <chrono>
#include <functional>

class GTestModalHook : public wxTestingModalHook
{
public:
    GTestModalHook(const char* file, int line, const char* func) : wxTestingModalHook(file, line, func)
    {
    }

protected:
    void ReportFailure(const wxString& msg) override { ADD_FAILURE() << msg.utf8_string(); }
};

// Processes the window events until cond holds or the time is up; returns whether it held.
bool WaitUntil(const std::function<bool()>& cond,
               std::chrono::milliseconds limit = std::chrono::seconds(10));
// Processes the events that are already waiting.
void ProcessEvents();

// A message box with exactly this text and caption, answered with OK.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage>
{
public:
    ExpectMessage(const wxString& message, const wxString& caption)
        : m_message(message), m_caption(caption)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* box) const override
    {
        EXPECT_EQ(m_message.utf8_string(), box->GetMessage().utf8_string());
        EXPECT_EQ(m_caption.utf8_string(), box->GetTitle().utf8_string());
        return wxID_OK;
    }
    wxString GetDefaultDescription() const override
    {
        return "message box \"" + m_message + "\" / \"" + m_caption + "\"";
    }

private:
    wxString m_message, m_caption;
};

// Any dialog of type D, answered by a function (which may press buttons, read controls...).
template <class D>
class ExpectDialog : public wxExpectModalBase<D, ExpectDialog<D>>
{
public:
    explicit ExpectDialog(std::function<int(D*)> answer) : m_answer(std::move(answer)) {}

protected:
    int OnInvoked(D* dialog) const override { return m_answer(dialog); }

private:
    std::function<int(D*)> m_answer;
};

// Every GUI test runs with its own settings file, made as start-up makes it.
class GuiFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ports are tried the real way unless a test says otherwise.
        wxPortChoice::SetOpener(nullptr);
        wxGetApp().CreateConfig();
    }
    void TearDown() override { wxGetApp().DeleteConfig(); }

    TempHome home;
};
