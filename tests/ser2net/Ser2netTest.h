#pragma once

#include "tests/cli/CliFixture.h"
#include "tests/support/Ser2net.h"

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

// mirolan-cli against the simulated device behind ser2net: the device on its terminal, ser2net
// in front of it, and the settings home and work folder of CliDeviceTest. Skipped where ser2net
// is not installed, unless CI is set.
class Ser2netTest : public CliDeviceTest
{
protected:
    void SetUp() override;

    // Starts the device with deviceOptions and ser2net in front of it.
    void Serve(Ser2net::Accepter accepter, const std::vector<std::string>& deviceOptions = {"--demo"});
    Ser2net& Server() { return *m_server; }
    std::string Url() const { return m_server->Url(); }

private:
    std::unique_ptr<Ser2net> m_server;
};

const char* AccepterName(Ser2net::Accepter accepter);
// For gtest's messages about a case.
void PrintTo(Ser2net::Accepter accepter, std::ostream* out);

// True once condition holds, looking every few milliseconds until timeoutMs have passed.
bool Eventually(const std::function<bool()>& condition, int timeoutMs);
