#pragma once

#include "devsim/Family.h"
#include "devsim/Storage.h"
#include "devsim/TextLine.h"

#include <string>

// The line bootloader: a text image, one CR LF line at a time, each answered "f1" (send the
// next), "f3" (the last one: no more needed) or "f2" (rejected), followed by CR LF.
class LineBootloader : public Family
{
public:
    explicit LineBootloader(DeviceContext& context) : m_context(context) {}
    void OnByte(unsigned char byte) override;
    void OnLine(const TextLine& line);
    bool Done() const override { return m_finished; }
    void OnClosed() override;

private:
    void Answer(char code);

    DeviceContext& m_context;
    TextLine m_line;
    AppendFile m_file;
    unsigned long m_lines = 0;    // received, repeats included
    unsigned long m_accepted = 0;
    bool m_finished = false;
};

// Checks a line that looks like an Intel HEX or S-record (body without CR LF). Returns false with
// the reason when its length or checksum is wrong; isEnd tells an end record. Other text passes.
bool CheckImageRecord(const std::string& body, bool& isEnd, std::string& error);
