/*
 * Passes each call to the inner interface, then updates the totals and calls the listener.
 */
#include "link/MeteredInterface.h"

int MeteredInterface::Connect()
{
    const int result = Inner().Connect();
    m_connectFailed = result != 0;
    return result;
}

int MeteredInterface::SendAndRead(char*& buffer, unsigned int& length, unsigned int maxRead,
                                  long timeout, int noRead)
{
    // The inner call reuses length for the reply's size, so the request's size is saved first: 8
    // going in and 20 coming back add 8 to sent and 20 to received.
    const unsigned int request = length;
    const int result = Inner().SendAndRead(buffer, length, maxRead, timeout, noRead);
    // A port that is not open sends nothing and says so.
    if (result == 0)
    {
        m_sent += request;
        if (!noRead)
            m_received += length;
    }
    // Runs after a failed exchange too, with the totals unchanged.
    Notify();
    return result;
}

int MeteredInterface::Read(char*& buffer, unsigned int& length, long timeout)
{
    const int result = Inner().Read(buffer, length, timeout);
    if (result == 0)
        m_received += length;
    Notify();
    return result;
}

void MeteredInterface::Notify()
{
    if (m_listener)
        m_listener();
}
