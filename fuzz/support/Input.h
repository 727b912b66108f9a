#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Takes a fuzz input apart from its front; past its end everything reads as zero or empty.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint16_t Word()
    {
        const std::uint16_t high = Byte();
        return static_cast<std::uint16_t>(high << 8 | Byte());
    }
    // At most count bytes.
    std::string Bytes(std::size_t count)
    {
        const std::size_t n = count < m_size - m_at ? count : m_size - m_at;
        std::string bytes(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        return bytes;
    }
    const std::uint8_t* Rest() const { return m_data + m_at; }
    std::size_t RestSize() const { return m_size - m_at; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Time-outs in ms as a settings file or the command line may give them, edges included.
inline long TimeoutFrom(std::uint8_t index)
{
    static const long kTable[16] = {0,     1,      2,       30,       70,       1000,   2000,
                                    15000, 60000,  3600000, 43200000, 86400000, -1,     -100000,
                                    2147483647L, 9223372036854775807L};
    return kTable[index & 15];
}
