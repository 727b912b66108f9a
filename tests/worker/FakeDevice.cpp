/*
 * Stands in for the device side of the worker: a log shared between the test and the worker's
 * thread, and a protocol and an interface that write to it and answer from it. The test sets
 * results, lists and holds beforehand; the worker gets its devices through Factories, and each of
 * them writes a line when it is made, used or destroyed. The mutex of the log guards what both
 * threads touch. Add takes it itself, so it must not be called with the mutex held.
 */
#include "tests/worker/FakeDevice.h"

#include <algorithm>

void DeviceLog::Add(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(line);
    m_added.notify_all();
}

bool DeviceLog::WaitForLine(const std::string& line, std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Searches the whole log, so a line written before the wait began counts too. False means that
    // the limit passed without it.
    return m_added.wait_for(lock, limit, [&] {
        for (const std::string& l : m_lines)
            if (l == line)
                return true;
        return false;
    });
}

std::vector<std::string> DeviceLog::Lines()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

void DeviceLog::GiveList(const std::vector<std::string>& names, int result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_list = names;
    m_listResult = result;
}

void DeviceLog::SetResult(const std::string& path, int result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results[path] = result;
}

void DeviceLog::ChangeImage(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_changed.push_back(path);
}

void DeviceLog::SetUploadProgress(int steps)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_uploadSteps = steps;
}

void DeviceLog::HoldUploads()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holdUploads = true;
}

void DeviceLog::ReleaseUploads()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holdUploads = false;
    m_released.notify_all();
}

std::vector<ctb::SerialPort_DCS> DeviceLog::Settings()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

CWatekRoboczy::DeviceFactories DeviceLog::Factories()
{
    CWatekRoboczy::DeviceFactories factories;
    // Each factory, and through it each device, holds a share of the log. A device destroyed late
    // in the worker's thread can therefore still write its last line. This needs a log that is
    // itself owned by a shared_ptr.
    std::shared_ptr<DeviceLog> self = shared_from_this();
    factories.makeProtocol = [self](ProgressListener* progress) -> std::unique_ptr<CProtocol> {
        return std::make_unique<FakeProtocol>(self, progress);
    };
    factories.makeInterface = [self](const wxString& port,
                                     std::unique_ptr<ctb::SerialPort_DCS> settings)
        -> std::unique_ptr<CInterface> {
        {
            // The block ends the lock before the link is made: its constructor calls Add, which
            // takes the same mutex and would wait for itself.
            std::lock_guard<std::mutex> lock(self->m_mutex);
            self->m_settings.push_back(*settings);
        }
        return std::make_unique<FakeLink>(self, port);
    };
    return factories;
}

FakeProtocol::FakeProtocol(std::shared_ptr<DeviceLog> log, ProgressListener* progress)
    : m_log(std::move(log)), m_progress(progress)
{
    m_log->Add("protocol made");
}

FakeProtocol::~FakeProtocol()
{
    m_log->Add("protocol gone");
}

std::string FakeProtocol::Via()
{
    return m_interface ? m_interface->GetInterfaceName().utf8_string() : std::string("none");
}

void FakeProtocol::ReportProgress(int from, int to)
{
    // As the real protocol does: to the listener it was made with.
    for (int step = from; m_progress && step < to; ++step)
        m_progress->Progress(step);
}

int FakeProtocol::upload(wxString memory, wxString path, long orderTimeout, long writeTimeout)
{
    // Written before the upload can be held, so a test that waits for this line knows that the
    // worker is inside the transfer.
    m_log->Add("upload " + memory.utf8_string() + " " + path.utf8_string() + " " +
              std::to_string(orderTimeout) + " " + std::to_string(writeTimeout) + " via " + Via());
    std::unique_lock<std::mutex> lock(m_log->m_mutex);
    const int steps = m_log->m_uploadSteps;
    // The listener and the test must be free to run meanwhile, so the mutex is not held while
    // progress is reported.
    lock.unlock();
    // With 400 steps this reports 0 to 199, and the second half after the hold reports 200 to 399.
    // An odd number such as 5 gives 0 and 1, then 2 to 4.
    ReportProgress(0, steps / 2);
    lock.lock();
    // Bounded, so that a test that forgot to release fails instead of hanging.
    m_log->m_released.wait_for(lock, std::chrono::seconds(30),
                               [this] { return !m_log->m_holdUploads; });
    lock.unlock();
    ReportProgress(steps / 2, steps);
    lock.lock();
    const auto& changed = m_log->m_changed;
    m_imageChanged = std::find(changed.begin(), changed.end(), path.utf8_string()) != changed.end();
    // A path without a set result is entered here with 0, so an upload succeeds unless the test
    // says otherwise.
    return m_log->m_results[path.utf8_string()];
}

int FakeProtocol::download(wxString memory, wxString path, long orderTimeout, long readTimeout)
{
    m_log->Add("download " + memory.utf8_string() + " " + path.utf8_string() + " " +
              std::to_string(orderTimeout) + " " + std::to_string(readTimeout) + " via " + Via());
    std::lock_guard<std::mutex> lock(m_log->m_mutex);
    return m_log->m_results[path.utf8_string()];
}

int FakeProtocol::PobierzListePlikow(wxArrayString& list, long orderTimeout, long readTimeout)
{
    m_log->Add("list " + std::to_string(orderTimeout) + " " + std::to_string(readTimeout) + " via " +
              Via());
    std::lock_guard<std::mutex> lock(m_log->m_mutex);
    m_bytesReceived = 0;
    // Success and a break half-way (-4) replace the caller's list. Other results leave it as it
    // was, like a device that could not be reached, so names from an earlier fetch may still be in
    // it.
    if (m_log->m_listResult == 0 || m_log->m_listResult == -4)
    {
        list.Clear();
        for (const std::string& name : m_log->m_list)
            list.Add(wxString::FromUTF8(name));
    }
    // What the device sent: 13 bytes an entry.
    m_bytesReceived = 13 * m_log->m_list.size();
    return m_log->m_listResult;
}

FakeLink::FakeLink(std::shared_ptr<DeviceLog> log, const wxString& port)
    : m_log(std::move(log)), m_port(port)
{
    m_log->Add("interface " + m_port.utf8_string() + " made");
}

FakeLink::~FakeLink()
{
    m_log->Add("interface " + m_port.utf8_string() + " gone");
}
