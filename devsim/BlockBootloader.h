#pragma once

#include "devsim/Family.h"
#include "devsim/Storage.h"

#include <optional>
#include <string>

// The block bootloader: a header block 0 with the file name, CRC-16 data blocks of 1024 (STX)
// or 128 (SOH) bytes, EOT, and an empty block 0 to end. What sz --ymodem sends fits too.
class BlockBootloader : public Family
{
public:
    explicit BlockBootloader(DeviceContext& context) : m_context(context) {}
    void OnByte(unsigned char byte) override;
    // The rest of a block that is being collected goes in whole.
    std::size_t OnBytes(const unsigned char* bytes, std::size_t count) override;
    bool Done() const override { return m_state == State::Finished; }
    void OnClosed() override;

private:
    enum class State
    {
        Header,   // awaiting block 0 with a name
        Data,     // awaiting data blocks or EOT
        AfterEot, // awaiting the end block (or the next file's header)
        Finished
    };
    void OnBlock();
    void OnHeader(const std::string& payload);
    void OnData(unsigned char number, const std::string& payload);
    void OnEot();
    // The step a reply to a block in the current state belongs to.
    std::string Step() const;
    unsigned long StepIndex() const;
    void Reject(const std::string& error);

    DeviceContext& m_context;
    State m_state = State::Header;
    std::string m_block;         // the block being collected
    std::size_t m_blockSize = 0; // its length on the wire; 0 between blocks
    bool m_strayNoted = false;
    std::string m_name;
    std::optional<unsigned long long> m_size; // from the header, when it gives one
    IncomingImage m_image;
    std::string m_storeError; // the first failure to store the image; told at EOT
    unsigned long m_next = 1; // number of the next data block, not wrapping
};
