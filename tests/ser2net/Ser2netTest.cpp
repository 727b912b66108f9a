/*
 * Puts a ser2net server in front of the simulated device's terminal for the tests, and offers a
 * polling wait for conditions that give no event.
 */
#include "tests/ser2net/Ser2netTest.h"

#include <chrono>
#include <thread>

void Ser2netTest::SetUp()
{
    MIROLAN_NEED_SER2NET();
}

void Ser2netTest::Serve(Ser2net::Accepter accepter, const std::vector<std::string>& deviceOptions)
{
    // The device goes first, because its terminal path is what the server connects to.
    StartDevice(deviceOptions);
    m_server = std::make_unique<Ser2net>(std::vector<Ser2net::Connection>{{Device().SlavePath(), accepter}});
}

const char* AccepterName(Ser2net::Accepter accepter)
{
    return accepter == Ser2net::Accepter::Rfc2217 ? "rfc2217" : "raw";
}

void PrintTo(Ser2net::Accepter accepter, std::ostream* out)
{
    *out << AccepterName(accepter);
}

bool Eventually(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        // Looked at before the deadline, so even a timeout of 0 checks once.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
