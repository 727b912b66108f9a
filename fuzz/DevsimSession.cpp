// The simulated device's receiving side: a session fed the input's bytes as the PC's, with the
// device's storage in a private folder. Input: switches (bit 0: the block bootloader alone; bits
// 1-3: the line told to be the last; bit 4: no storage), then the PC's bytes. 0xFF opens an event:
// 0xFF 0x00 is the byte 0xFF, 0x01 a pause (the bytes so far arrived; nothing more is queued),
// 0x02 the port closed and opened again, 0x03 the PC flushed its input, 0x04 time passes.
#include "fuzz/support/Check.h"
#include "fuzz/support/Input.h"
#include "fuzz/support/Scratch.h"

#include "devsim/Family.h"
#include "devsim/Fault.h"
#include "devsim/Log.h"
#include "devsim/Options.h"
#include "devsim/Session.h"
#include "devsim/Storage.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace
{
using Clock = Session::Clock;

struct Event
{
    enum Kind
    {
        Byte,
        Pause,
        Reopen,
        Flushed,
        Time
    } kind;
    unsigned char byte = 0;
};

std::vector<Event> EventsOf(FuzzInput& input)
{
    std::vector<Event> events;
    while (input.RestSize() > 0)
    {
        const std::uint8_t byte = input.Byte();
        if (byte != 0xFF)
        {
            events.push_back({Event::Byte, byte});
            continue;
        }
        const int op = input.Byte() % 5;
        events.push_back(op == 0 ? Event{Event::Byte, 0xFF} : Event{static_cast<Event::Kind>(op), 0});
    }
    return events;
}

class Device : public DeviceContext
{
public:
    Device(const Options& options, const Storage& storage) : m_options(options), m_storage(storage) {}

    void Send(Reply reply) override
    {
        const auto& steps = StepNames();
        // A fault can be attached to every reply only by a name --help lists.
        FUZZ_CHECK(std::find(steps.begin(), steps.end(), reply.step) != steps.end(),
                   "a reply named \"" + reply.step + "\", which no fault can name");
        FUZZ_CHECK(!reply.bytes.empty() && reply.wrong.size() == reply.bytes.size(),
                   "reply \"" + reply.step + "\": " + Printable(reply.bytes) + ", wrong form " +
                       Printable(reply.wrong));
        m_sent += reply.bytes.size();
    }
    bool MoreInputQueued() override { return m_more; }
    Log& GetLog() override { return m_log; }
    const Storage& GetStorage() override { return m_storage; }
    const Options& GetOptions() override { return m_options; }

    void SetMore(bool more) { m_more = more; }
    std::size_t Sent() const { return m_sent; }

private:
    const Options& m_options;
    const Storage& m_storage;
    Log m_log;
    bool m_more = false;
    std::size_t m_sent = 0;
};

// The device's messages go nowhere while it runs: a fuzzer runs millions of sessions. Reports of
// the sanitizers and of the checks write to the descriptor, not through stdio.
class QuietStderr
{
public:
    QuietStderr() : m_old(stderr) { stderr = Sink(); }
    ~QuietStderr() { stderr = m_old; }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    static std::FILE* Sink()
    {
        static std::FILE* sink = std::fopen("/dev/null", "w");
        return sink;
    }
    std::FILE* m_old;
};

std::map<std::string, std::string> DataFiles(const Storage& storage, const std::vector<std::string>& names)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : names)
        FUZZ_CHECK(ReadFile(storage.DataPath(name), files[name]), "cannot read data file " + name);
    return files;
}

bool Prepared(const Storage& storage)
{
    std::string error;
    Log log;
    const QuietStderr quiet;
    // Without a folder there is nothing to fill: the demo's paths would be at the root.
    return storage.Prepare(error) && (!storage.Enabled() || storage.FillDemo(log, error));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Scratch& scratch = TheScratch();
    scratch.Clear();
    FuzzInput input(data, size);
    const std::uint8_t flags = input.Byte();
    Options options;
    options.mode = (flags & 1) ? Options::Mode::Block : Options::Mode::All;
    options.lastLine = (flags >> 1) & 7;
    const bool stored = !(flags & 16);
    options.dir = stored ? scratch.At("device") : std::string();
    const Storage storage(options.dir);
    FUZZ_CHECK(Prepared(storage), "the storage folder cannot be set up");
    // The demo's data files, as the device must leave them: it only reads them.
    const std::vector<std::string> dataNames =
        stored ? scratch.Names("device/data") : std::vector<std::string>();
    const auto dataBefore = DataFiles(storage, dataNames);

    const std::vector<Event> events = EventsOf(input);
    {
        Device device(options, storage);
        Session session(device);
        const QuietStderr quiet;
        Clock::time_point now{};
        session.Opened(now);
        for (std::size_t i = 0; i < events.size(); ++i)
        {
            const Event& event = events[i];
            switch (event.kind)
            {
            case Event::Byte:
                now += std::chrono::milliseconds(1);
                device.SetMore(i + 1 < events.size() && events[i + 1].kind == Event::Byte);
                session.OnByte(event.byte, now);
                break;
            case Event::Pause:
                break;
            case Event::Reopen:
                session.Closed();
                session.Opened(now);
                break;
            case Event::Flushed:
                session.OnInputFlushed(now);
                break;
            case Event::Time:
                now += std::chrono::milliseconds(options.readyRepeatMs);
                session.OnTimer(now);
                break;
            }
        }
        session.Closed();
        // Every byte from the PC answered by a frame at most, and whole data files on requests.
        FUZZ_CHECK(device.Sent() <= 300 * events.size() + 4096,
                   std::to_string(device.Sent()) + " bytes sent for " + std::to_string(events.size()) +
                       " events");
    }

    // Nothing outside the storage folder; in it only the memories, the line image, boot images
    // under names the PC sent, and the data files as they were.
    if (!stored)
    {
        FUZZ_CHECK(scratch.Names().empty(), "files written without a storage folder");
        return 0;
    }
    FUZZ_CHECK(scratch.Names() == std::vector<std::string>{"device"}, "files beside the storage folder");
    static const std::vector<std::string> kTop = {"E1.bin", "E2.bin", "E3.bin", "E4.bin", "boot", "data",
                                                  "lines.hex"};
    for (const std::string& name : scratch.Names("device"))
        FUZZ_CHECK(std::find(kTop.begin(), kTop.end(), name) != kTop.end(),
                   "\"" + Printable(name) + "\" in the storage folder");
    const std::string leftover = ".part-" + std::to_string(::getpid());
    for (const std::string& name : scratch.Names("device/boot"))
        FUZZ_CHECK(name != leftover, "a temporary boot image left behind");
    FUZZ_CHECK(scratch.Names("device/data") == dataNames, "the data folder changed");
    FUZZ_CHECK(DataFiles(storage, dataNames) == dataBefore, "a data file changed");
    return 0;
}
