#pragma once

#include "devsim/Family.h"
#include "devsim/Storage.h"

#include <string>

// The three bytes that choose an E-memory: 'E', '1' to '4', CR.
class MemorySelection
{
public:
    // True once the three bytes are in.
    bool Add(unsigned char byte);
    bool Empty() const { return m_bytes.empty(); }
    // False with the reason when the request names no memory of the device.
    bool Check(std::string& error) const;
    char Digit() const { return m_bytes[1]; }
    std::string Name() const { return std::string("E") + Digit(); }

private:
    std::string m_bytes;
};

// E-memory upload: SOH, memory selection, frames, ETB.
class EMemoryUpload : public Family
{
public:
    explicit EMemoryUpload(DeviceContext& context);
    void OnByte(unsigned char byte) override;
    bool Done() const override { return m_state == State::Finished; }
    void OnClosed() override;
    bool AwaitsClosingEtb() const override { return m_state != State::Finished; }

private:
    enum class State
    {
        Select,
        BetweenFrames,
        InFrame,
        Failed, // an error was answered; waiting for the PC's ETB
        Finished
    };
    void OnSelection();
    void OnFrame();
    void Reject(const std::string& step, unsigned long index, const std::string& error);

    DeviceContext& m_context;
    State m_state = State::Select;
    MemorySelection m_selection;
    std::string m_frame;
    unsigned long m_frames = 0;
    AppendFile m_file;
    unsigned long long m_bytes = 0;
};

// E-memory download: ENQ, memory selection, one frame per ACK, ETB.
class EMemoryDownload : public Family
{
public:
    explicit EMemoryDownload(DeviceContext& context);
    void OnByte(unsigned char byte) override;
    bool Done() const override { return m_state == State::Finished; }
    void OnClosed() override;

private:
    enum class State
    {
        Select,
        Frames,
        Failed,
        Finished
    };

    DeviceContext& m_context;
    State m_state = State::Select;
    MemorySelection m_selection;
    std::string m_content;
    std::size_t m_offset = 0;
    unsigned long m_frames = 0;
};
