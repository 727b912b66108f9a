#pragma once

#include "link/LinkStop.h"

#include <mutex>
#include <string>

// What a close request does to the transfer under way. The worker says where an upload stands;
// the window asks on a close. The window owns it and hands it to the worker, which ends first.
class TransferStop
{
public:
    enum class Step
    {
        Stopped, // nothing of an image was going out: every wait ends now, and every later one
        Ask,     // an upload's image is going out, first close during it: ask, then Stop or not
        Wait,    // asked already during this upload: it goes on
    };
    struct OnClose
    {
        Step step;
        std::string memory; // the memory of the upload under way (Ask, Wait)
    };

    // Window thread.
    OnClose Closing();
    void Stop() { m_link.Raise(); }

    // Worker thread: an upload's start, its image's first bytes confirmed, its end.
    void UploadStarts(const std::string& memory);
    void ImageBegins();
    void UploadEnds();

    const LinkStop& Link() const { return m_link; }

private:
    std::mutex m_mutex;
    std::string m_memory;
    bool m_image = false; // some of the current upload's image went out
    bool m_asked = false; // a close request during it asked already
    LinkStop m_link;
};
