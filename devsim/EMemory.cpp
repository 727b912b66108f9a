/*
 * Plays the device in the two E-memory exchanges, each a state machine fed one byte at a time.
 * Both acknowledge the wake-up when constructed and then collect a three-byte selection. The
 * upload stores each frame and acknowledges it until ETB comes; the download sends one frame for
 * each ACK and closes with ETB itself. A refused selection or frame is answered with NAK and leads
 * to the Failed state.
 */
#include "devsim/EMemory.h"

#include "devsim/Log.h"
#include "devsim/Options.h"

namespace
{
constexpr std::size_t kFrameData = 256;
const std::string kAck(1, static_cast<char>(ctl::ACK));
const std::string kNak(1, static_cast<char>(ctl::NAK));
} // namespace

// True exactly on the third byte; a fourth would give false again. Both callers leave their Select
// state once it is true, so no further byte gets here.
bool MemorySelection::Add(unsigned char byte)
{
    m_bytes += static_cast<char>(byte);
    return m_bytes.size() == 3;
}

// Reads all three bytes without looking at the length, so it may be called only after Add has
// returned true.
bool MemorySelection::Check(std::string& error) const
{
    if (m_bytes[0] == 'E' && m_bytes[1] >= '1' && m_bytes[1] <= '4' && m_bytes[2] == ctl::CR)
        return true;
    error = "memory selection " + DescribeByte(m_bytes[0]) + " " + DescribeByte(m_bytes[1]) + " " +
            DescribeByte(m_bytes[2]) + ": expected \"E1\" to \"E4\" followed by CR";
    return false;
}

EMemoryUpload::EMemoryUpload(DeviceContext& context) : m_context(context)
{
    // The wake-up byte has no state of its own: the first byte handed to OnByte already belongs to
    // the selection.
    m_context.Send(Reply::Control("wake", 0, kAck));
}

// Ends the transfer but not the exchange: Done stays false in Failed until the PC sends ETB.
// Frames appended before the error are not taken back.
void EMemoryUpload::Reject(const std::string& step, unsigned long index, const std::string& error)
{
    m_context.GetLog().Error("E-memory upload: " + error);
    m_context.Send(Reply::Control(step, index, kNak));
    m_file.Close();
    m_state = State::Failed;
}

void EMemoryUpload::OnByte(unsigned char byte)
{
    switch (m_state)
    {
    // ETB means giving up only as the very first byte. Later it is collected like any other and
    // makes the selection fail its check.
    case State::Select:
        // The PC gives up with ETB when the wake-up was not answered as it wanted.
        if (m_selection.Empty() && byte == ctl::ETB)
        {
            m_context.GetLog().Info("E-memory upload: the PC ended it (ETB) right after the wake-up");
            m_state = State::Finished;
        }
        else if (m_selection.Add(byte))
            OnSelection();
        break;
    case State::BetweenFrames:
        if (byte == ctl::STX)
        {
            m_frame.clear();
            m_state = State::InFrame;
        }
        else if (byte == ctl::ETB)
        {
            m_context.GetLog().Info(m_selection.Name() + ": upload complete, " + std::to_string(m_bytes) +
                                    " bytes in " + std::to_string(m_frames) + " frames");
            m_file.Close();
            m_state = State::Finished;
        }
        else
            Reject("frame", m_frames + 1,
                   "frame " + std::to_string(m_frames + 1) + ": expected STX or ETB, received " +
                       DescribeByte(byte));
        break;
    case State::InFrame:
        // Data may contain the value of ETX, so the length is looked at first. With 256 bytes in,
        // the next byte has to be the closing ETX; before that, an ETX followed by queued input is
        // stored as data.
        if (m_frame.size() == kFrameData)
        {
            if (byte == ctl::ETX)
                OnFrame();
            else
                Reject("frame", m_frames + 1,
                       "frame " + std::to_string(m_frames + 1) + ": expected ETX after 256 bytes, received " +
                           DescribeByte(byte));
        }
        // An ETX is the frame's end only when the PC sends nothing after it: it awaits the ACK.
        else if (byte == ctl::ETX && !m_context.MoreInputQueued())
        {
            if (m_frame.empty())
                Reject("frame", m_frames + 1, "frame " + std::to_string(m_frames + 1) + " is empty (STX ETX)");
            else
                OnFrame();
        }
        else
            m_frame += static_cast<char>(byte);
        break;
    // Bytes other than ETB are dropped without a reply, so the rest of a rejected frame does not
    // bring a NAK for each byte.
    case State::Failed:
        if (byte == ctl::ETB)
        {
            m_context.GetLog().Info("E-memory upload: the PC ended it (ETB) after the error");
            m_state = State::Finished;
        }
        break;
    case State::Finished:
        break;
    }
}

void EMemoryUpload::OnSelection()
{
    std::string error;
    if (!m_selection.Check(error))
        return Reject("select", 0, error);
    // With storage disabled the file stays unopened and OnFrame skips the writing, while the PC
    // sees the same replies.
    const Storage& storage = m_context.GetStorage();
    // The memory is overwritten from here on, frame by frame.
    if (storage.Enabled() && !m_file.Create(storage.EMemoryPath(m_selection.Digit()), error))
        return Reject("select", 0, m_selection.Name() + " cannot be written: " + error);
    m_context.GetLog().Info(m_selection.Name() + ": upload begins");
    m_context.Send(Reply::Control("select", 0, kAck));
    m_state = State::BetweenFrames;
}

// Appends before it counts and acknowledges, so an ACK for a stored upload means the append
// succeeded. A frame that cannot be written is answered with NAK under the number it would have
// had, and m_frames stays as it was.
void EMemoryUpload::OnFrame()
{
    std::string error;
    if (m_file.IsOpen() && !m_file.Append(m_frame, error))
        return Reject("frame", m_frames + 1, error);
    ++m_frames;
    m_bytes += m_frame.size();
    m_context.GetLog().Traffic("frame " + std::to_string(m_frames) + ": " + std::to_string(m_frame.size()) +
                               " bytes");
    m_context.Send(Reply::Control("frame", m_frames, kAck));
    m_state = State::BetweenFrames;
}

void EMemoryUpload::OnClosed()
{
    // A close in Failed is reported too, since the PC still owed its ETB.
    if (m_state == State::Finished)
        return;
    if (m_state == State::Select)
        m_context.GetLog().Warning("E-memory upload: the PC closed the port before the memory selection");
    else
        m_context.GetLog().Warning("E-memory upload: the PC closed the port without ETB after " +
                                   std::to_string(m_frames) + " frames (" + std::to_string(m_bytes) +
                                   " bytes written)");
}

EMemoryDownload::EMemoryDownload(DeviceContext& context) : m_context(context)
{
    m_context.Send(Reply::Control("wake", 0, kAck));
}

void EMemoryDownload::OnByte(unsigned char byte)
{
    std::string error;
    switch (m_state)
    {
    case State::Select:
        if (!m_selection.Add(byte))
            break;
        // The order matters: Check must pass first, so that ReadEMemory is asked for digits '1' to
        // '4' only.
        if (!m_selection.Check(error) ||
            !m_context.GetStorage().ReadEMemory(m_selection.Digit(), m_content, error))
        {
            m_context.GetLog().Error("E-memory download: " + error);
            m_context.Send(Reply::Control("select", 0, kNak));
            m_state = State::Failed;
            break;
        }
        m_context.GetLog().Info(m_selection.Name() + ": download of " + std::to_string(m_content.size()) +
                                " bytes begins");
        m_context.Send(Reply::Control("select", 0, kAck));
        m_state = State::Frames;
        break;
    case State::Frames:
        // Neither the state nor m_offset changes, so the next ACK still gets the frame that is
        // due.
        if (byte != ctl::ACK)
        {
            m_context.GetLog().Error("E-memory download: expected ACK, received " + DescribeByte(byte) +
                                     ": ignored");
            break;
        }
        // The first frame also waits for an ACK from the PC. A content of 600 bytes goes out as
        // 256, 256 and 88 bytes, and the fourth ACK brings ETB. With empty content the first ACK
        // does.
        if (m_offset < m_content.size())
        {
            // The limit covers the data alone; STX and ETX come on top, so a full frame is 258
            // bytes on the wire.
            const std::size_t size = std::min(kFrameData, m_content.size() - m_offset);
            std::string frame = static_cast<char>(ctl::STX) + m_content.substr(m_offset, size) +
                                static_cast<char>(ctl::ETX);
            m_offset += size;
            m_context.Send(Reply::Data("frame", ++m_frames, std::move(frame), 1));
        }
        else
        {
            m_context.GetLog().Info(m_selection.Name() + ": download complete, " +
                                    std::to_string(m_frames) + " frames");
            m_context.Send(Reply::Control("etb", 0, std::string(1, static_cast<char>(ctl::ETB))));
            // No ACK is awaited for the ETB: the exchange is complete once it has been handed to
            // Send.
            m_state = State::Finished;
        }
        break;
    case State::Failed:
    case State::Finished:
        break;
    }
}

void EMemoryDownload::OnClosed()
{
    // A close during the selection or after an error passes without a warning; the error itself
    // was logged when it occurred.
    if (m_state == State::Frames)
        m_context.GetLog().Warning(m_selection.Name() + ": the PC closed the port after " +
                                   std::to_string(m_frames) + " frames, before the closing ETB");
}
