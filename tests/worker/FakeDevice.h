#pragma once

#include "Kody/Watek.h"
#include "tests/support/SilentInterface.h"

#include <wx/arrstr.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What the worker did with its protocol and interface, written on the worker thread and read by
// the test: every creation, deletion and protocol call as one line of text. Shared with the fakes,
// which the worker may still be deleting after its last report.
class DeviceLog : public std::enable_shared_from_this<DeviceLog>
{
public:
    void Add(const std::string& line);
    std::vector<std::string> Lines();
    // Waits until line has been written, or the time is up; returns whether it was.
    bool WaitForLine(const std::string& line,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));

    // Script for the fake protocol.
    void GiveList(const std::vector<std::string>& names, int result);
    void SetResult(const std::string& path, int result);
    // Uploads of path say that the image changed while it went out.
    void ChangeImage(const std::string& path);
    // From now on the interface says the port went away.
    void LosePort() { m_portLost = true; }
    // Uploads report steps percentages (0, 1, ... steps - 1) through the worker.
    void SetUploadProgress(int steps);
    // Uploads stop half-way, after half their percentages, until ReleaseUploads.
    void HoldUploads();
    void ReleaseUploads();

    // The worker's factories, making fakes that write into this log.
    CWatekRoboczy::DeviceFactories Factories();

    // The line settings of the interfaces made so far.
    std::vector<ctb::SerialPort_DCS> Settings();

private:
    friend class FakeProtocol;
    friend class FakeLink;
    std::mutex m_mutex;
    std::condition_variable m_added;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_list;
    int m_listResult = 0;
    std::map<std::string, int> m_results;
    std::vector<std::string> m_changed;
    std::vector<ctb::SerialPort_DCS> m_settings;
    std::atomic<bool> m_portLost{false};
    int m_uploadSteps = 0;
    bool m_holdUploads = false;
    std::condition_variable m_released;
};

// A protocol that only writes down its calls, with the name of the interface it is bound to.
class FakeProtocol : public CProtocol
{
public:
    FakeProtocol(std::shared_ptr<DeviceLog> log, ProgressListener* progress);
    ~FakeProtocol() override;

    wxString read() override { return wxString(); }
    int upload(wxString memory, wxString path, long orderTimeout, long writeTimeout) override;
    int download(wxString memory, wxString path, long orderTimeout, long readTimeout) override;
    // Fills the list on success and, with the names that came before the fault, on a data error;
    // when the port cannot be opened leaves it as it was, as the real one does.
    int PobierzListePlikow(wxArrayString& list, long orderTimeout, long readTimeout) override;
    void enddownload() override {}

private:
    std::string Via();
    void ReportProgress(int from, int to);
    std::shared_ptr<DeviceLog> m_log;
    ProgressListener* m_progress;
};

class FakeLink : public SilentInterface
{
public:
    FakeLink(std::shared_ptr<DeviceLog> log, const wxString& port);
    ~FakeLink() override;

    wxString GetInterfaceName() override { return m_port; }
    bool PortLost() override { return m_log->m_portLost; }

private:
    std::shared_ptr<DeviceLog> m_log;
    wxString m_port;
};
