#pragma once

#include "link/ctb/Port.h"

#include <string>
#include <vector>

// A port that reaches nothing: it opens or fails as told, takes every write, reads nothing and
// notes every wait it is given (a read's time-out; a discard's quiet and overall times).
class FakePort : public ctb::Port
{
public:
    unsigned int allowanceMs = 0;
    ctb::OpenError openError = ctb::OpenError::None;
    std::string openDetail;
    std::vector<unsigned int>* waits = nullptr; // not owned; null: not noted

    int Open(const char*, const void*) override
    {
        m_open = openError == ctb::OpenError::None;
        return m_open ? 0 : -1;
    }
    int Close() override
    {
        m_open = false;
        return 0;
    }
    bool IsOpen() const override { return m_open; }
    int Readv(char*, unsigned int, unsigned int timeoutMs) override
    {
        Note(timeoutMs);
        return 0;
    }
    int Writev(const char*, unsigned int count, unsigned int) override { return static_cast<int>(count); }
    unsigned long DiscardInput(unsigned int quietMs, unsigned int overallMs, unsigned long) override
    {
        Note(quietMs);
        Note(overallMs);
        return 0;
    }
    void WatchStop(const LinkStop*) override {}
    bool Lost() const override { return false; }
    ctb::OpenError LastOpenError() const override { return openError; }
    int LastOpenErrno() const override { return 0; }
    std::string LastOpenDetail() const override { return openDetail; }
    const ctb::LowLatencyState& LowLatency() const override { return m_latency; }
    unsigned int AllowanceMs() const override { return allowanceMs; }

private:
    void Note(unsigned int ms)
    {
        if (waits)
            waits->push_back(ms);
    }
    bool m_open = false;
    ctb::LowLatencyState m_latency;
};
