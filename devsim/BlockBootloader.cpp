/*
 * Plays the receiving device of a block transfer in the manner of YMODEM. OnBytes and OnByte
 * gather a block in m_block, OnBlock checks it, and OnHeader or OnData acts on the payload and
 * answers through the context. m_blockSize is 0 between blocks, when a byte is read as a control
 * character. m_state goes from Header to Data with a named block 0, to AfterEot with an accepted
 * EOT and to Finished with an empty block 0. OnClosed reports where a transfer broke off.
 */
#include "devsim/BlockBootloader.h"

#include "devsim/Log.h"
#include "devsim/Storage.h"
#include "protocol/Crc16.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace
{
const std::string kAck(1, static_cast<char>(ctl::ACK));
const std::string kAckReady = std::string(1, static_cast<char>(ctl::ACK)) + static_cast<char>(ctl::READY);
const std::string kNak(1, static_cast<char>(ctl::NAK));

std::string Hex4(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFF);
    return text;
}
} // namespace

// Returns how many bytes were used, which may be fewer than count: the caller offers the rest
// again. count must be at least 1. Between blocks bytes are taken singly, since the first may
// start a block and so change the meaning of those after it.
std::size_t BlockBootloader::OnBytes(const unsigned char* bytes, std::size_t count)
{
    if (m_blockSize == 0 || count == 1)
    {
        OnByte(bytes[0]);
        return 1;
    }
    // All but the block's last byte: that one completes it, through OnByte.
    const std::size_t rest = std::min(count, m_blockSize - m_block.size() - 1);
    // After the start byte of a 133-byte block, up to 131 bytes can be appended in one go. With
    // 132 held, rest is 0 and the completing byte must go through OnByte, which runs OnBlock.
    if (rest == 0)
    {
        OnByte(bytes[0]);
        return 1;
    }
    m_block.append(reinterpret_cast<const char*>(bytes), rest);
    return rest;
}

void BlockBootloader::OnByte(unsigned char byte)
{
    // Inside a block each byte is content, even one with the value of SOH or EOT.
    if (m_blockSize > 0)
    {
        m_block += static_cast<char>(byte);
        if (m_block.size() == m_blockSize)
        {
            // OnBlock reads both m_block and m_blockSize, so they are reset only afterwards.
            OnBlock();
            m_block.clear();
            m_blockSize = 0;
        }
        return;
    }
    if (byte == ctl::SOH || byte == ctl::STX)
    {
        // The 5 are the start byte, the number, its complement and two CRC bytes, which makes 133
        // or 1029 in all. The start byte is kept, so the number sits at index 1 and the payload at
        // 3.
        m_blockSize = (byte == ctl::SOH ? 128 : 1024) + 5;
        m_block.assign(1, static_cast<char>(byte));
        m_strayNoted = false;
    }
    else if (byte == ctl::EOT && m_state == State::Data)
        OnEot();
    else if (!m_strayNoted)
    {
        // Only the first of a run: a sender out of step would flood the log.
        m_strayNoted = true;
        m_context.GetLog().Error(std::string("block bootloader: expected SOH, STX") +
                                 (m_state == State::Data ? " or EOT" : "") + ", received " +
                                 DescribeByte(byte) + " (dropped)");
    }
}

std::string BlockBootloader::Step() const
{
    switch (m_state)
    {
    case State::Header:
        return "header";
    case State::Data:
        return "block";
    default:
        return "end";
    }
}

unsigned long BlockBootloader::StepIndex() const
{
    // Only data blocks are counted; the other steps have the index 0.
    return m_state == State::Data ? m_next : 0;
}

// Leaves m_state and m_next alone, so the sender can repeat the block and be judged by the same
// expectation.
void BlockBootloader::Reject(const std::string& error)
{
    m_context.GetLog().Error("block bootloader: " + error);
    m_context.Send(Reply::Control(Step(), StepIndex(), kNak));
}

void BlockBootloader::OnBlock()
{
    const std::size_t size = m_blockSize - 5;
    const auto number = static_cast<unsigned char>(m_block[1]);
    const auto complement = static_cast<unsigned char>(m_block[2]);
    const std::string payload = m_block.substr(3, size);
    // The CRC comes high byte first; in a 128-byte block it is at 131 and 132.
    const unsigned sent = (static_cast<unsigned char>(m_block[3 + size]) << 8) |
                          static_cast<unsigned char>(m_block[4 + size]);
    const std::string which = "block " + std::to_string(number) + " (" + std::to_string(size) + " bytes)";
    // Number 5 must come with 0xFA: the two XOR to 0xFF.
    if ((number ^ complement) != 0xFF)
        return Reject(which + ": number byte " + DescribeByte(number) + " and complement byte " +
                      DescribeByte(complement) + " do not match");
    const unsigned computed =
        Crc16Xmodem(reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
    if (computed != sent)
        return Reject(which + ": CRC " + Hex4(sent) + " received, the data gives " + Hex4(computed));
    m_context.GetLog().Traffic(which + ": sound");
    // The state is asked before the number, because 0 is also a valid data number once the count
    // passes 255.
    if (m_state == State::Data)
        OnData(number, payload);
    else if (number != 0)
        Reject(which + ": block 0 expected");
    else
        OnHeader(payload);
}

void BlockBootloader::OnHeader(const std::string& payload)
{
    // Without a zero byte, find gives npos and the whole payload is the name.
    const std::string name = payload.substr(0, payload.find('\0'));
    Log& log = m_context.GetLog();
    if (name.empty())
    {
        // An empty block 0 ends the batch.
        log.Info(m_state == State::AfterEot ? "block bootloader: end block received"
                                            : "block bootloader: end block received, no file came");
        m_state = State::Finished;
        m_context.Send(Reply::Control("end", 0, kAck));
        return;
    }
    std::string error;
    // The name comes from the sender and is used for storing, so it is checked before m_name or
    // the state changes.
    if (!Storage::SafeName(name, error))
        return Reject("header block refused: " + error);
    m_name = name;
    m_size.reset();
    // sz puts "size mtime mode ..." after the name; the loader puts zero bytes.
    const std::size_t info = name.size() + 1;
    // The digit test is needed because strtoull would also accept blanks and a sign. After the 12
    // characters of "firmware.bin" and the zero byte, the size starts at index 13.
    if (info < payload.size() && payload[info] >= '0' && payload[info] <= '9')
    {
        errno = 0;
        const unsigned long long size = std::strtoull(payload.c_str() + info, nullptr, 10);
        // A number too large for the type sets errno, and the size then stays unknown instead of
        // becoming the largest value.
        if (errno == 0)
            m_size = size;
    }
    // Storage trouble does not stop the transfer: the error is kept, blocks are still
    // acknowledged, and OnEot answers NAK. It is cleared here so that one file's error does not
    // spoil the next.
    m_storeError.clear();
    m_image.Begin(m_context.GetStorage(), m_name, m_storeError);
    m_next = 1;
    m_state = State::Data;
    log.Info("block bootloader: receiving \"" + m_name + "\"" +
             (m_size ? " of " + std::to_string(*m_size) + " bytes" : std::string()));
    m_context.Send(Reply::Control("header", 0, kAckReady));
}

void BlockBootloader::OnData(unsigned char number, const std::string& payload)
{
    // m_next does not wrap, but only its low byte is sent: block 256 arrives as 0 and block 257 as
    // 1.
    const auto expected = static_cast<unsigned char>(m_next & 0xFF);
    if (number == expected)
    {
        // After a storage error nothing more is appended, so the first error is the one reported.
        if (m_storeError.empty())
            m_image.Append(payload.data(), payload.size(), m_storeError);
        m_context.Send(Reply::Control("block", m_next, kAck));
        // Counted up after the reply, which carries the index of the block just taken.
        ++m_next;
    }
    else if (m_next > 1 && number == static_cast<unsigned char>((m_next - 1) & 0xFF))
    {
        // The sender did not get the last ACK and sent the block again.
        m_context.GetLog().Warning("block bootloader: block " + std::to_string(m_next - 1) +
                                   " came again: acknowledged, dropped");
        // m_next stays as it is and the payload is not appended, or the image would hold the block
        // twice.
        m_context.Send(Reply::Control("block", m_next - 1, kAck));
    }
    else
        Reject("block number " + std::to_string(number) + " received where block " +
               std::to_string(m_next) + " (number " + std::to_string(expected) + ") was expected");
}

void BlockBootloader::OnEot()
{
    Log& log = m_context.GetLog();
    if (m_size && *m_size > m_image.Size())
        log.Warning("block bootloader: the header gives " + std::to_string(*m_size) + " bytes, " +
                    std::to_string(m_image.Size()) + " came");
    const Storage& storage = m_context.GetStorage();
    // The last block is filled up: 3000 bytes travel as three blocks of 1024, 3072 in all.
    // Complete therefore gets the header's size if there was one, otherwise the count received. An
    // earlier error skips the call and keeps its text.
    if (!m_storeError.empty() || !m_image.Complete(m_size.value_or(m_image.Size()), m_storeError))
    {
        m_image.Discard();
        log.Error("block bootloader: \"" + m_name + "\" cannot be stored: " + m_storeError);
        // m_state is still Data, so an EOT sent again comes back to this method.
        m_context.Send(Reply::Control("eot", 0, kNak));
        return;
    }
    log.Info("block bootloader: \"" + m_name + "\" complete, " + std::to_string(m_image.Size()) + " bytes in " +
             std::to_string(m_next - 1) + " blocks" +
             (storage.Enabled() ? ", stored in " + storage.BootImagePath(m_name) : std::string()));
    // From here a block 0 is accepted again: with a name it starts another file, empty it ends the
    // batch.
    m_state = State::AfterEot;
    m_context.Send(Reply::Control("eot", 0, kAckReady));
}

void BlockBootloader::OnClosed()
{
    Log& log = m_context.GetLog();
    // Tells a cut-off block from a pause between blocks, for example " inside a block (40 of 133
    // bytes)".
    const std::string inside =
        m_blockSize > 0 ? " inside a block (" + std::to_string(m_block.size()) + " of " +
                              std::to_string(m_blockSize) + " bytes)"
                        : std::string();
    switch (m_state)
    {
    case State::Header:
        log.Warning("block bootloader: the PC closed the port before a header block" + inside);
        break;
    case State::Data:
        // Gone before it is said: whoever reads the log may look for the file at once.
        m_image.Discard();
        log.Warning("block bootloader: the PC closed the port after " + std::to_string(m_next - 1) +
                    " blocks of \"" + m_name + "\", before EOT" + inside + ": nothing stored");
        break;
    case State::AfterEot:
        log.Warning("block bootloader: the PC closed the port before the end block" + inside);
        break;
    // The end block has come, so closing the port is the normal end and gets no warning.
    case State::Finished:
        break;
    }
}
