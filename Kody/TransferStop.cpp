#include "Kody/TransferStop.h"

TransferStop::OnClose TransferStop::Closing()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Under the lock the worker marks the image with: either the close sees the image going
    // out and asks, or its stop comes first and the upload ends at its next wait for a reply.
    if (m_image && !m_link.Raised())
    {
        const Step step = m_asked ? Step::Wait : Step::Ask;
        m_asked = true;
        return {step, m_memory};
    }
    m_link.Raise();
    return {Step::Stopped, std::string()};
}

void TransferStop::UploadStarts(const std::string& memory)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_memory = memory;
    m_image = false;
    m_asked = false;
}

void TransferStop::ImageBegins()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_image = true;
}

void TransferStop::UploadEnds()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_memory.clear();
    m_image = false;
    m_asked = false;
}
