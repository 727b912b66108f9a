/*
 * Words what a memory holds after an upload that did not end well. FormatUploadEnd picks one of
 * four sentences and chains its parts through Writer into the caller's buffer; UploadEndText wraps
 * that for callers that want a std::string. Writer converts numbers itself, because the formatting
 * must also work inside a signal handler.
 */
#include "transfer/UploadEnd.h"

namespace
{
// Appends to a fixed buffer; whatever does not fit is dropped.
class Writer
{
public:
    Writer(char* out, std::size_t capacity) : m_out(out), m_capacity(capacity) {}

    Writer& Text(const char* text)
    {
        while (*text)
            Char(*text++);
        return *this;
    }
    Writer& Number(std::uint64_t value)
    {
        // The largest 64-bit value has 20 digits, so 24 places are enough.
        char digits[24];
        std::size_t count = 0;
        // The digits come out lowest first and are written backwards below: 4096 is stored as 6,
        // 9, 0, 4. The test stands at the end so that 0 still gives one digit.
        do
        {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (count > 0)
            Char(digits[--count]);
        return *this;
    }
    std::size_t End()
    {
        // With capacity 0 there is no room even for the NUL, and out is left alone.
        if (m_capacity > 0)
            m_out[m_length] = '\0';
        return m_length;
    }

private:
    void Char(char c)
    {
        // One place stays free for the NUL: capacity 8 takes 7 characters. The 1 is added on the
        // left because m_capacity - 1 would wrap around at 0.
        if (m_length + 1 < m_capacity)
            m_out[m_length++] = c;
    }

    char* m_out;
    std::size_t m_capacity;
    std::size_t m_length = 0;
};
} // namespace

std::size_t FormatUploadEnd(char* out, std::size_t capacity, const char* memory, bool touched,
                            std::uint64_t confirmed, std::uint64_t total, bool imageChanged)
{
    Writer writer(out, capacity);
    writer.Text(memory);
    if (!touched)
        return writer.Text(" was not touched").End();
    // All of it went, but not all of it is the image as it was chosen.
    if (imageChanged && confirmed >= total)
        return writer.Text(" holds ")
            .Number(confirmed)
            .Text(" bytes of an image that changed while it was sent: run the upload again")
            .End();
    // Without the test for total > 0, an image whose size is not known (0) would count as taken
    // whole; it gets the sentence below instead, as does a changed image that was confirmed only
    // in part.
    if (total > 0 && confirmed >= total)
        return writer.Text(" took all ")
            .Number(total)
            .Text(" bytes of the image but did not confirm its end: run the upload again")
            .End();
    return writer.Text(" holds a partial image (")
        .Number(confirmed)
        .Text(" of ")
        .Number(total)
        .Text(" bytes): run the upload again")
        .End();
}

std::string UploadEndText(const std::string& memory, bool touched, std::uint64_t confirmed,
                          std::uint64_t total, bool imageChanged)
{
    char text[512];
    const std::size_t length = FormatUploadEnd(text, sizeof text, memory.c_str(), touched,
                                               confirmed, total, imageChanged);
    return std::string(text, length);
}

std::string ShownMemory(const std::string& label)
{
    return label.find(' ') == std::string::npos ? label : "\"" + label + "\"";
}
