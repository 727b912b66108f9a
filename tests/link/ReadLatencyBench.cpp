// How soon after its last byte does a read return? A read wants 4 bytes; the device sends 3,
// pauses, then sends the fourth. The figure is the time from just before the fourth byte is
// written to the return of the read, median of the runs.

#include "link/SerialPort.h"
#include "tests/support/PtyPair.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    std::vector<double> micros;
    for (int run = 0; run < runs; ++run)
    {
        PtyPair pty;
        CSerialPort port(wxString(pty.SlavePath()), new ctb::SerialPort_DCS);
        if (port.Connect() != 0)
        {
            std::fprintf(stderr, "cannot open %s\n", pty.SlavePath().c_str());
            return 1;
        }
        std::atomic<Clock::time_point::rep> lastByteAt{0};
        std::thread device([&] {
            pty.Write("abc");
            // Long enough for the reader to take the three bytes and wait again.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            lastByteAt = Clock::now().time_since_epoch().count();
            pty.Write("d");
        });
        char storage[8] = {};
        char* buffer = storage;
        unsigned int length = 4;
        port.Read(buffer, length, 2000);
        const auto returnedAt = Clock::now();
        device.join();
        if (length != 4)
        {
            std::fprintf(stderr, "run %d: got %u bytes\n", run, length);
            return 1;
        }
        const Clock::time_point sent{Clock::duration(lastByteAt.load())};
        micros.push_back(std::chrono::duration<double, std::micro>(returnedAt - sent).count());
    }
    std::sort(micros.begin(), micros.end());
    std::printf("read of 4 bytes returns after the 4th byte: median %.1f us, min %.1f us, "
                "max %.1f us (%d runs)\n",
                micros[micros.size() / 2], micros.front(), micros.back(), runs);
    return 0;
}
