/*
 * Builds one line byte by byte and remembers its first defect; after Add returns true, the caller
 * must Clear before the next line.
 */
#include "devsim/TextLine.h"

#include "devsim/Reply.h"

bool TextLine::Add(unsigned char byte)
{
    ++m_length;
    if (m_length <= kMaxLength)
        m_text += static_cast<char>(byte);
    else
        Note("longer than " + std::to_string(kMaxLength) + " bytes");
    // Read before the flag is overwritten: in CR CR LF the first CR is a defect, the second ends
    // the line.
    const bool afterCr = m_afterCr;
    m_afterCr = byte == ctl::CR;
    if (byte == ctl::LF)
    {
        if (afterCr)
            return true;
        Note("LF without CR before it at byte " + std::to_string(m_length));
    }
    else if (afterCr)
        Note("CR not followed by LF at byte " + std::to_string(m_length - 1));
    return false;
}

void TextLine::Note(const std::string& defect)
{
    if (m_defect.empty())
        m_defect = defect;
}

void TextLine::Clear()
{
    m_text.clear();
    m_defect.clear();
    m_length = 0;
    m_afterCr = false;
}
