#pragma once

// Takes a transfer's progress where no worker thread owns the protocol (the command-line tool
// runs one protocol per port on threads of its own). Called on the thread that runs the
// transfer, while it runs.
class ProgressListener
{
public:
    // percent: 0 to 100, or CLongProtocol::kProgressActivity when the whole is not known.
    virtual void Progress(int percent) = 0;

protected:
    ~ProgressListener() = default;
};
