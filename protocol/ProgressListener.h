#pragma once

// Takes a transfer's progress: the worker forwards it to the window, mirolan-cli draws it. Called
// on the thread that runs the transfer, while it runs.
class ProgressListener
{
public:
    // percent: 0 to 100, or CLongProtocol::kProgressActivity when the whole is not known.
    virtual void Progress(int percent) = 0;

protected:
    ~ProgressListener() = default;
};
