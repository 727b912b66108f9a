#include "link/PortChoice.h"
#include "link/ctb/SerialPort.h"
#include "tests/gui/support/GuiTest.h"
#include "tests/support/PtyPair.h"

#include <wx/dialog.h>
#include <wx/progdlg.h>
#include <wx/timer.h>

#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace
{
// Points COM1 to COM16 at pseudo-terminals (the ports asked for) or at paths that do not
// exist (all the others), for the life of this object.
class PortMap
{
public:
    explicit PortMap(std::initializer_list<int> present)
    {
        for (int n : present)
            m_ports[n] = std::make_unique<PtyPair>();
        for (int n = 1; n <= 16; ++n)
        {
            const std::string name = "MIROLAN_COM" + std::to_string(n);
            const std::string path = m_ports.count(n) ? m_ports[n]->SlavePath()
                                                      : "/nonexistent/mirolan-com" + std::to_string(n);
            setenv(name.c_str(), path.c_str(), 1);
        }
    }
    ~PortMap()
    {
        for (int n = 1; n <= 16; ++n)
            unsetenv(("MIROLAN_COM" + std::to_string(n)).c_str());
    }
    const std::string& Path(int n) { return m_ports.at(n)->SlavePath(); }

private:
    std::map<int, std::unique_ptr<PtyPair>> m_ports;
};

// Holds a flock on a device from another process until destroyed.
class LockingChild
{
public:
    explicit LockingChild(const std::string& path)
    {
        int ready[2], release[2];
        if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0)
        {
            // Only system calls from here on. Our copy of the release end must go, or its closing
            // by the parent would never be seen.
            close(release[1]);
            close(ready[0]);
            const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            const char ok = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
            (void)!write(ready[1], &ok, 1);
            char any;
            (void)!read(release[0], &any, 1);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char ok = '0';
        m_locked = m_pid > 0 && read(ready[0], &ok, 1) == 1 && ok == '1';
        close(ready[0]);
    }
    ~LockingChild()
    {
        if (m_release >= 0)
            close(m_release);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    bool Locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_locked = false;
};

class PortChoiceTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        parent = new wxDialog(nullptr, wxID_ANY, "parent");
    }
    void TearDown() override
    {
        parent->Destroy();
        WaitUntil([] { return wxTopLevelWindows.empty(); });
        GuiFixture::TearDown();
    }
    wxPortChoice* Build()
    {
        return new wxPortChoice(parent, 1002, wxPoint(5, 5), wxSize(300, 40));
    }
    static std::vector<wxString> Entries(wxChoice* choice)
    {
        std::vector<wxString> entries;
        for (unsigned i = 0; i < choice->GetCount(); ++i)
            entries.push_back(choice->GetString(i));
        return entries;
    }

    wxDialog* parent = nullptr;
};
} // namespace

TEST_F(PortChoiceTest, ListsThePortsThatOpenInPortOrderAndSelectsTheFirst)
{
    PortMap ports{16, 3, 12, 1};
    wxPortChoice* choice = Build();
    EXPECT_EQ((std::vector<wxString>{"COM1", "COM3", "COM12", "COM16"}), Entries(choice));
    EXPECT_EQ(0, choice->GetSelection());
    // Its place is its own, whatever it is given.
    EXPECT_EQ(wxPoint(74, 32), choice->GetPosition());
    EXPECT_EQ("choice", choice->GetName());
    EXPECT_EQ(1002, choice->GetId());
    EXPECT_EQ("com1", choice->GetPortString());
}

TEST_F(PortChoiceTest, LeavesOutPortsHeldElsewhereForTheWholeRun)
{
    PortMap ports{2, 4, 5};
    LockingChild otherProgram(ports.Path(4));
    ASSERT_TRUE(otherProgram.Locked());
    auto ourOwn = std::make_unique<ctb::SerialPort>();
    ASSERT_EQ(0, ourOwn->Open(ports.Path(5).c_str()));

    wxPortChoice* choice = Build();
    EXPECT_EQ((std::vector<wxString>{"COM2"}), Entries(choice));
    // Freeing them later changes nothing: the ports are probed once.
    ourOwn.reset();
    ProcessEvents();
    EXPECT_EQ((std::vector<wxString>{"COM2"}), Entries(choice));
    // And the probe itself leaves every port free.
    ctb::SerialPort again;
    EXPECT_EQ(0, again.Open(ports.Path(2).c_str()));
}

TEST_F(PortChoiceTest, WithNoPortTheListIsEmptyAndTheNameIsThatOfCom1)
{
    PortMap ports{};
    wxPortChoice* choice = Build();
    EXPECT_EQ(0u, choice->GetCount());
    EXPECT_EQ(wxNOT_FOUND, choice->GetSelection());
    EXPECT_EQ("com1", choice->GetPortString());
}

TEST_F(PortChoiceTest, GivesTheDeviceNameOfTheSelectedPort)
{
    PortMap ports{1, 9, 10, 16};
    wxPortChoice* choice = Build();
    const std::pair<const char*, const char*> cases[] = {
        {"COM9", "com9"}, {"COM10", "\\\\.\\com10"}, {"COM1", "com1"}, {"COM16", "\\\\.\\com16"}};
    for (const auto& [entry, device] : cases)
    {
        ASSERT_TRUE(choice->SetStringSelection(entry)) << entry;
        EXPECT_EQ(device, choice->GetPortString()) << entry;
    }
}

TEST_F(PortChoiceTest, ProbesBehindAProgressWindowThatIsGoneAfterwards)
{
    PortMap ports{2};
    wxPortChoice::SetProbeWaitMs(15);
    // The progress window lets timers run while it shows; look at it from one.
    std::set<std::string> titles, messages;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* progress = dynamic_cast<wxGenericProgressDialog*>(window))
            {
                titles.insert(progress->GetTitle().utf8_string());
                messages.insert(progress->GetMessage().utf8_string());
            }
    });
    watch.Start(5);
    Build();
    watch.Stop();
    EXPECT_EQ((std::set<std::string>{"Please wait"}), titles);
    std::set<std::string> known{"Seraching new ports..."};
    for (int n = 1; n <= 16; ++n)
        known.insert("Checking port COM" + std::to_string(n));
    for (const std::string& message : messages)
        EXPECT_EQ(1u, known.count(message)) << message;
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
        return message.rfind("Checking port COM", 0) == 0;
    }));
    ProcessEvents();
    for (wxWindow* window : wxTopLevelWindows)
        EXPECT_EQ(nullptr, dynamic_cast<wxGenericProgressDialog*>(window));
}
