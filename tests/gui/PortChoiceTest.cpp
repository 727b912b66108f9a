/*
 * Builds the port list on a parent dialog and checks its entries, selection, device name, tooltip
 * and progress window. The control finds its ports through one environment variable per COM
 * number, so a PortMap has to stand before the control is built or probed again. LockingChild
 * makes a port busy from another process, and Gate makes one slow by holding back the opener the
 * control calls. The fixture supplies the parent and records the progress windows that appear
 * during a call.
 */
#include "link/PortChoice.h"
#include "link/ctb/SerialPort.h"
#include "tests/gui/support/GuiTest.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TcpListener.h"

#include <wx/dialog.h>
#include <wx/progdlg.h>
#include <wx/timer.h>

#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace
{
// Points COM1 to COM16 at pseudo-terminals (the ports asked for) or at paths that do not
// exist (all the others), for the life of this object.
class PortMap
{
public:
    // All sixteen variables are set first, the absent ports included, so that nothing already in
    // the environment can add a port to the list.
    explicit PortMap(std::initializer_list<int> present)
    {
        for (int n = 1; n <= 16; ++n)
            Unplug(n);
        for (int n : present)
            Plug(n);
    }
    // Unsets the variables and does not bring back earlier values. This runs before m_ports is
    // destroyed, so no variable is left naming a pseudo-terminal that has gone.
    ~PortMap()
    {
        for (int n = 1; n <= 16; ++n)
            unsetenv(ComVariable(n).c_str());
    }
    // Only for a port that is plugged in: at() throws std::out_of_range for the others.
    const std::string& Path(int n) { return m_ports.at(n)->SlavePath(); }
    // A device on port n from now on.
    void Plug(int n)
    {
        m_ports[n] = std::make_unique<PtyPair>();
        setenv(ComVariable(n).c_str(), m_ports[n]->SlavePath().c_str(), 1);
    }
    // Nothing on port n from now on.
    void Unplug(int n)
    {
        // Erasing a number that is not in the map does nothing, which the constructor relies on
        // when it unplugs all ports first.
        m_ports.erase(n);
        setenv(ComVariable(n).c_str(), ("/nonexistent/mirolan-com" + std::to_string(n)).c_str(), 1);
    }

private:
    // Owns the pseudo-terminals by port number; a port without an entry has its variable on a path
    // that does not exist.
    std::map<int, std::unique_ptr<PtyPair>> m_ports;
};

// Holds a flock on a device from another process until destroyed.
class LockingChild
{
public:
    // Forks a child that takes the lock and reports one byte over the ready pipe. The constructor
    // waits for that byte, so the outcome is settled when it returns. If a pipe or the fork fails,
    // Locked() stays false.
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
            // The descriptor is left open on purpose: the lock lasts as long as it does, until the
            // child exits. O_NOCTTY keeps the terminal from becoming the child's controlling
            // terminal.
            const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            // LOCK_NB makes a device that is already locked report '0' at once; a blocking call
            // would leave the parent waiting for its byte.
            const char ok = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
            (void)!write(ready[1], &ok, 1);
            // Nothing is ever written to this pipe. The read ends with end of file when the parent
            // closes its end, or when the parent dies, so the child does not outlive it.
            char any;
            (void)!read(release[0], &any, 1);
            // _exit skips the exit handlers and the flushing of buffers copied by fork, which
            // could print the test output a second time.
            _exit(0);
        }
        // With the parent's copy of the write end closed, a child that dies before reporting gives
        // end of file below and not an endless read.
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char ok = '0';
        m_locked = m_pid > 0 && read(ready[0], &ok, 1) == 1 && ok == '1';
        close(ready[0]);
    }
    // The release end is closed before the wait; the other way round, parent and child would wait
    // for each other. After waitpid the child is gone and its lock with it.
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
    // The write end of the release pipe, or -1 when there is none to close.
    int m_release = -1;
    bool m_locked = false;
};

// Holds back whoever waits on it until opened; counts the others.
class Gate
{
public:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is checked under the mutex before sleeping and after each wake-up, so a
        // gate opened earlier lets the caller straight through and a spurious wake-up does not.
        m_opened.wait(lock, [this] { return m_open; });
    }
    void Open()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    bool IsOpen()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_open;
    }
    // Closes the gate and zeroes the count for another round; call it while no probe is running,
    // or late openers would count towards the new round.
    void Reset()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
        othersDone = 0;
    }
    // Atomic because openers add to it while the window's thread reads it, without taking the
    // mutex.
    std::atomic<int> othersDone{0};

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// Gives each test a parent dialog, which owns the controls built on it, so tests need not delete
// them.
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
        // Destroy only schedules a top-level window for deletion. Events are run until the window
        // is really gone, so that nothing of it is left when the base class deletes the settings.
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

    // Sets, because the same window is seen at many ticks and its texts should count once.
    struct ProgressSeen
    {
        std::set<std::string> titles, messages;
    };
    // The progress windows that show while call runs; they let timers run, so look from one.
    // look sees each progress window as it is.
    static ProgressSeen WatchProgress(
        const std::function<void()>& call,
        const std::function<void(wxGenericProgressDialog*)>& look = nullptr)
    {
        // The timer fires only if call itself runs events, so a call that runs none leaves both
        // sets empty. A window that comes and goes between two ticks, 5 ms apart, is missed.
        ProgressSeen seen;
        wxTimer watch;
        watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* progress = dynamic_cast<wxGenericProgressDialog*>(window))
                {
                    seen.titles.insert(progress->GetTitle().utf8_string());
                    seen.messages.insert(progress->GetMessage().utf8_string());
                    if (look)
                        look(progress);
                }
        });
        watch.Start(5);
        call();
        watch.Stop();
        return seen;
    }
    // The probe's own title and messages, and no progress window left once it is over.
    static void ExpectProbeProgress(const ProgressSeen& seen)
    {
        // Comparing the whole set also fails when no progress window was seen at all.
        EXPECT_EQ((std::set<std::string>{"Please wait"}), seen.titles);
        std::set<std::string> known{"Seraching new ports..."};
        for (int n = 1; n <= 16; ++n)
            known.insert("Checking port COM" + std::to_string(n));
        for (const std::string& message : seen.messages)
            EXPECT_EQ(1u, known.count(message)) << message;
        // rfind with position 0 matches only at the start, so this is a prefix test.
        const auto checking = [](const std::string& m) { return m.rfind("Checking port COM", 0) == 0; };
        EXPECT_TRUE(std::any_of(seen.messages.begin(), seen.messages.end(), checking));
        // Lets a pending deletion of the progress window take place before looking for leftovers.
        ProcessEvents();
        for (wxWindow* window : wxTopLevelWindows)
            EXPECT_EQ(nullptr, dynamic_cast<wxGenericProgressDialog*>(window));
    }

    wxDialog* parent = nullptr;
};
} // namespace

// The order is by number: sorted as text, COM12 would come before COM3.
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

// COM4 is locked by another process and COM5 is open in this one; both count as not available,
// which leaves COM2.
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

// With nothing selected, GetPortString falls back to "com1" and does not return an empty string.
TEST_F(PortChoiceTest, WithNoPortTheListIsEmptyAndTheNameIsThatOfCom1)
{
    PortMap ports{};
    wxPortChoice* choice = Build();
    EXPECT_EQ(0u, choice->GetCount());
    EXPECT_EQ(wxNOT_FOUND, choice->GetSelection());
    EXPECT_EQ("com1", choice->GetPortString());
}

// Numbers up to 9 give the plain name; from 10 on the name gets the device prefix, so COM9 and
// COM10 mark the border.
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

// Pseudo-terminals and missing paths answer quickly, so the call ends without a progress window.
TEST_F(PortChoiceTest, AQuickProbeShowsNoProgressWindow)
{
    PortMap ports{2, 7};
    wxPortChoice* choice = nullptr;
    const ProgressSeen seen = WatchProgress([&] { choice = Build(); });
    EXPECT_TRUE(seen.titles.empty());
    EXPECT_EQ((std::vector<wxString>{"COM2", "COM7"}), Entries(choice));
}

// COM5 cannot open until the progress window has named it, because the gate is opened from the
// look callback. By then the other 15 of the 16 ports must be done, which shows that they do not
// queue behind the slow one.
TEST_F(PortChoiceTest, APortSlowToOpenHoldsUpNoOtherAndBringsTheProgressWindow)
{
    PortMap ports{2, 5, 9};
    const std::string slow = ports.Path(5);
    // Shared with the opener, which stays installed after this test body ends, until the next
    // SetUp resets it.
    auto gate = std::make_shared<Gate>();
    wxPortChoice::SetOpener([gate, slow](const std::string& path) {
        if (path == slow)
            gate->Wait();
        const ctb::OpenError error = PortProbe::OpenAndClose(path);
        // Counted after the attempt and whatever its result, so ports that fail to open are
        // included.
        if (path != slow)
            ++gate->othersDone;
        return error;
    });
    wxPortChoice* choice = nullptr;
    for (const bool again : {false, true})
    {
        SCOPED_TRACE(again ? "probed again" : "built");
        gate->Reset();
        // A value no count can have, so a callback that never got as far as COM5 is told apart
        // from one that saw no port done.
        int othersWhenShown = -1;
        wxPoint centre, parentCentre;
        const ProgressSeen seen = WatchProgress(
            [&] {
                if (again)
                    choice->Reprobe();
                else
                    choice = Build();
            },
            [&](wxGenericProgressDialog* progress) {
                // Acts on the first sight of COM5 only; once the gate is open, later ticks must
                // not overwrite what was recorded.
                if (progress->GetMessage() != "Checking port COM5" || gate->IsOpen())
                    return;
                othersWhenShown = gate->othersDone;
                centre = progress->GetRect().GetPosition() + progress->GetSize() / 2;
                parentCentre = parent->GetRect().GetPosition() + parent->GetSize() / 2;
                gate->Open();
            });
        ExpectProbeProgress(seen);
        EXPECT_EQ(15, othersWhenShown);
        // Two pixels of slack cover the rounding when sizes are halved.
        EXPECT_NEAR(parentCentre.x, centre.x, 2);
        EXPECT_NEAR(parentCentre.y, centre.y, 2);
        EXPECT_EQ((std::vector<wxString>{"COM2", "COM5", "COM9"}), Entries(choice));
    }
    gate->Open();
}

// The selection follows the name and not the index: COM12 moves from index 1 to index 3 as COM1
// and COM5 are put in before it.
TEST_F(PortChoiceTest, ReprobeAddsPortsThatAppearedInPortOrderKeepingTheSelection)
{
    PortMap ports{3, 12};
    wxPortChoice* choice = Build();
    ASSERT_TRUE(choice->SetStringSelection("COM12"));
    for (int n : {16, 1, 5})
        ports.Plug(n);
    choice->Reprobe();
    EXPECT_EQ((std::vector<wxString>{"COM1", "COM3", "COM5", "COM12", "COM16"}), Entries(choice));
    EXPECT_EQ("COM12", choice->GetStringSelection());
    EXPECT_EQ("\\\\.\\com12", choice->GetPortString());
}

// The ports start as 2, 6 and 9; COM9 goes and COM4 comes, so only being selected can keep COM6
// listed.
TEST_F(PortChoiceTest, TheSelectedPortStaysListedAndSelectedWhenItDoesNotOpen)
{
    enum Why
    {
        HeldHere,
        HeldByAnotherProgram,
        Unplugged
    };
    for (const Why why : {HeldHere, HeldByAnotherProgram, Unplugged})
    {
        SCOPED_TRACE(why);
        PortMap ports{2, 6, 9};
        wxPortChoice* choice = Build();
        ASSERT_TRUE(choice->SetStringSelection("COM6"));
        // Made in each round but opened only for HeldHere. At the end of a round the holders are
        // destroyed before the PortMap, so COM6 is let go before its pseudo-terminal is closed.
        auto ourOwn = std::make_unique<ctb::SerialPort>();
        std::unique_ptr<LockingChild> otherProgram;
        if (why == HeldHere)
        {
            ASSERT_EQ(0, ourOwn->Open(ports.Path(6).c_str()));
        }
        if (why == HeldByAnotherProgram)
        {
            otherProgram = std::make_unique<LockingChild>(ports.Path(6));
            ASSERT_TRUE(otherProgram->Locked());
        }
        if (why == Unplugged)
            ports.Unplug(6);
        // Other ports come and go as they are.
        ports.Unplug(9);
        ports.Plug(4);

        choice->Reprobe();
        EXPECT_EQ((std::vector<wxString>{"COM2", "COM4", "COM6"}), Entries(choice));
        EXPECT_EQ("COM6", choice->GetStringSelection());
        EXPECT_EQ("com6", choice->GetPortString());
        // Removes the control now, so that the next round does not build a second one with the
        // same id on the same parent.
        choice->Destroy();
    }
}

// COM7 and COM9 are both unplugged, and COM9 stays only because it was given, in lower case at
// that. The selection remains on COM2.
TEST_F(PortChoiceTest, ReprobeAlsoKeepsTheGivenPortWhenItIsListed)
{
    PortMap ports{2, 7, 9};
    wxPortChoice* choice = Build();
    ports.Unplug(7);
    ports.Unplug(9);
    choice->Reprobe("com9");
    EXPECT_EQ((std::vector<wxString>{"COM2", "COM9"}), Entries(choice));
    EXPECT_EQ("COM2", choice->GetStringSelection());
    // A port that is not listed is not added for it.
    choice->Reprobe("COM7");
    EXPECT_EQ((std::vector<wxString>{"COM2"}), Entries(choice));
    EXPECT_EQ("COM2", choice->GetStringSelection());
}

// The given port is not selected for being given: COM11 opens and is listed, but COM8 comes first
// and gets the selection.
TEST_F(PortChoiceTest, ReprobeOfAnEmptyListSelectsTheFirstPort)
{
    PortMap ports{};
    wxPortChoice* choice = Build();
    ASSERT_EQ(0u, choice->GetCount());
    ports.Plug(11);
    ports.Plug(8);
    choice->Reprobe("COM11");
    EXPECT_EQ((std::vector<wxString>{"COM8", "COM11"}), Entries(choice));
    EXPECT_EQ("COM8", choice->GetStringSelection());
    EXPECT_EQ("com8", choice->GetPortString());
}

// The entries stay "COMn"; the tooltip tells which device is behind the selected one.
TEST_F(PortChoiceTest, TheTooltipNamesTheDeviceBehindTheSelectedPort)
{
    FakeSysfs tree;
    // Declared after the tree, so the variables are put back before the tree they name is
    // destroyed.
    const ScopedEnv roots(
        EnvValues{{"MIROLAN_SYSFS_ROOT", tree.Sys()}, {"MIROLAN_DEV_ROOT", tree.Dev()}});
    PortMap ports{2, 5};
    wxPortChoice* choice = Build();
    // COM5 on the adapter, by its stable name; COM2 on a pseudo-terminal sysfs knows nothing of.
    const std::string byId = tree.Dev() + "/serial/by-id/" + FakeSysfs::kFtdiLink;
    // Changed after the build, when COM5 is already listed through its pseudo-terminal. The
    // tooltip must therefore look the device up when the port is selected.
    setenv("MIROLAN_COM5", byId.c_str(), 1);
    choice->SetStringSelection("COM5");
    EXPECT_EQ("COM5: " + tree.Dev() + "/ttyUSB0, FTDI FT232R USB UART, serial A10K1234",
              choice->GetToolTipText().utf8_string());
    // Chosen by the user: the same through the choice's event.
    choice->SetSelection(0);
    // SetSelection sends no event, so the one a user's choice would cause is made by hand.
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ("COM2: " + ports.Path(2), choice->GetToolTipText().utf8_string());
    EXPECT_EQ((std::vector<wxString>{"COM2", "COM5"}), Entries(choice));
}

// A COM pointed at a serial device server is listed while something takes connections there,
// and its tooltip names the URL.
TEST_F(PortChoiceTest, AComOnAServerIsListedWhileTheServerListens)
{
    PortMap ports{2};
    TcpListener server;
    // Replaces the missing path that PortMap gave COM3.
    setenv("MIROLAN_COM3", server.Url().c_str(), 1);
    wxPortChoice* choice = Build();
    EXPECT_EQ((std::vector<wxString>{"COM2", "COM3"}), Entries(choice));
    ASSERT_TRUE(choice->SetStringSelection("COM3"));
    EXPECT_EQ("COM3: " + server.Url(), choice->GetToolTipText().utf8_string());

    server.Close();
    // COM3 must not be selected here, since Reprobe keeps the selected port listed even when it
    // does not open.
    ASSERT_TRUE(choice->SetStringSelection("COM2"));
    choice->Reprobe();
    EXPECT_EQ((std::vector<wxString>{"COM2"}), Entries(choice));
}
