#pragma once

#include "link/Interface.h"

// Passes every call on to another interface, which it does not own; subclasses watch the calls.
class InterfaceDecorator : public CInterface
{
public:
    explicit InterfaceDecorator(CInterface& inner) : m_inner(inner) {}
    InterfaceDecorator(const InterfaceDecorator&) = delete;
    InterfaceDecorator& operator=(const InterfaceDecorator&) = delete;

    int Connect() override { return m_inner.Connect(); }
    int Disconnect() override { return m_inner.Disconnect(); }
    int SendAndRead(char*& buffer, unsigned int& length, unsigned int maxRead, long timeout,
                    int noRead) override
    {
        return m_inner.SendAndRead(buffer, length, maxRead, timeout, noRead);
    }
    int Read(char*& buffer, unsigned int& length, long timeout) override
    {
        return m_inner.Read(buffer, length, timeout);
    }
    wxString GetInterfaceName() override { return m_inner.GetInterfaceName(); }
    bool PortLost() override { return m_inner.PortLost(); }
    std::uint64_t DiscardInput(long quietMs) override { return m_inner.DiscardInput(quietMs); }
    void SetStop(const LinkStop* stop) override { m_inner.SetStop(stop); }

protected:
    CInterface& Inner() { return m_inner; }

private:
    CInterface& m_inner;
};
