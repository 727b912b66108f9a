#pragma once

#include "link/InterfaceDecorator.h"

#include <cstdint>
#include <functional>

// Counts the bytes that go out and come in, and remembers whether the last Connect failed, so
// that a failed open is told apart from a device that does not answer.
class MeteredInterface : public InterfaceDecorator
{
public:
    using InterfaceDecorator::InterfaceDecorator;

    int Connect() override;
    int SendAndRead(char*& buffer, unsigned int& length, unsigned int maxRead, long timeout,
                    int noRead) override;
    int Read(char*& buffer, unsigned int& length, long timeout) override;

    // Called after every exchange, with the counts already updated.
    void SetListener(std::function<void()> listener) { m_listener = std::move(listener); }
    // Starts the counts again, for the next transfer.
    void ResetCounts() { m_sent = m_received = 0; }

    std::uint64_t Sent() const { return m_sent; }
    std::uint64_t Received() const { return m_received; }
    bool ConnectFailed() const { return m_connectFailed; }

private:
    void Notify();

    std::function<void()> m_listener;
    std::uint64_t m_sent = 0;
    std::uint64_t m_received = 0;
    bool m_connectFailed = false;
};
