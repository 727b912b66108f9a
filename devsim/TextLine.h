#pragma once

#include <string>

// Collects a text line up to CR LF, noting what is wrong with it.
class TextLine
{
public:
    // A line holds at most this many bytes, CR LF included.
    static constexpr std::size_t kMaxLength = 258;

    // Adds one byte; true when it completed a line (its last two bytes are CR LF).
    bool Add(unsigned char byte);
    // The line as received, CR LF included (its first kMaxLength bytes when it was longer).
    const std::string& Text() const { return m_text; }
    // The text without its CR LF.
    std::string Body() const { return m_text.substr(0, m_text.size() >= 2 ? m_text.size() - 2 : 0); }
    // Empty when the line is sound.
    const std::string& Defect() const { return m_defect; }
    std::size_t Length() const { return m_length; }
    bool Empty() const { return m_length == 0; }
    void Clear();

private:
    void Note(const std::string& defect);

    std::string m_text;
    std::string m_defect;
    std::size_t m_length = 0;
    bool m_afterCr = false;
};
