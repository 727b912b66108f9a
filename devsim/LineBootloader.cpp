/*
 * Takes a text image line by line, checks and stores each line, and answers it with a one-digit
 * code. OnByte collects bytes until a line is complete and hands it to OnLine, which gives exactly
 * one answer on every path. A line must pass the checks on its form and its record before it
 * reaches the image file. An end record or the configured last line finishes the exchange.
 */
#include "devsim/LineBootloader.h"

#include "devsim/Log.h"
#include "devsim/Options.h"

#include <cctype>
#include <vector>

namespace
{
// Appends to bytes, and on failure leaves there what was converted so far. An empty text succeeds
// with no bytes, so callers must check the number themselves.
bool HexBytes(const std::string& digits, std::vector<unsigned>& bytes)
{
    if (digits.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < digits.size(); i += 2)
    {
        // stoul would throw on text that is no number and would accept a sign or blank, so both
        // characters are checked first.
        if (!std::isxdigit(static_cast<unsigned char>(digits[i])) ||
            !std::isxdigit(static_cast<unsigned char>(digits[i + 1])))
            return false;
        bytes.push_back(static_cast<unsigned>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return true;
}
} // namespace

bool CheckImageRecord(const std::string& body, bool& isEnd, std::string& error)
{
    isEnd = false;
    std::vector<unsigned> bytes;
    unsigned sum = 0;
    if (!body.empty() && body[0] == ':')
    {
        // Five bytes are the least a record can have: count, two address bytes, type and checksum.
        // It also keeps size() - 5 below from wrapping.
        if (!HexBytes(body.substr(1), bytes) || bytes.size() < 5)
        {
            error = "not a valid Intel HEX record";
            return false;
        }
        if (bytes[0] != bytes.size() - 5)
        {
            error = "Intel HEX record says " + std::to_string(bytes[0]) + " data bytes and holds " +
                    std::to_string(bytes.size() - 5);
            return false;
        }
        for (unsigned byte : bytes)
            sum += byte;
        // The checksum byte is part of the sum. ":00000001FF" adds up to 256, remainder 0, and its
        // type 01 makes it an end record.
        if (sum % 256 != 0)
        {
            error = "Intel HEX record checksum is wrong";
            return false;
        }
        isEnd = bytes[3] == 0x01;
        return true;
    }
    if (body.size() >= 2 && body[0] == 'S' && std::isdigit(static_cast<unsigned char>(body[1])))
    {
        if (!HexBytes(body.substr(2), bytes) || bytes.size() < 2)
        {
            error = "not a valid S-record";
            return false;
        }
        // The count covers everything after itself, checksum included. "S9030000FC" says 3 and
        // three bytes follow; their sum with the count is 255, as the check below demands.
        if (bytes[0] != bytes.size() - 1)
        {
            error = "S-record count says " + std::to_string(bytes[0]) + " bytes and " +
                    std::to_string(bytes.size() - 1) + " follow";
            return false;
        }
        for (unsigned byte : bytes)
            sum += byte;
        if (sum % 256 != 0xFF)
        {
            error = "S-record checksum is wrong";
            return false;
        }
        isEnd = body[1] == '7' || body[1] == '8' || body[1] == '9';
        return true;
    }
    // Any other text, an empty line too, passes without being an end, so such an image finishes
    // only through the last line option.
    return true;
}

void LineBootloader::OnByte(unsigned char byte)
{
    if (m_line.Add(byte))
    {
        // OnLine gets a reference to m_line, so clearing has to wait until it returns.
        OnLine(m_line);
        m_line.Clear();
    }
}

void LineBootloader::Answer(char code)
{
    // OnLine has already raised m_lines, so the reply carries the number of the line it answers.
    Reply reply{"line", m_lines, std::string("f") + code + "\r\n", "f2\r\n"};
    m_context.Send(std::move(reply));
}

void LineBootloader::OnLine(const TextLine& line)
{
    ++m_lines;
    Log& log = m_context.GetLog();
    const std::string where = "line bootloader, line " + std::to_string(m_lines) + ": ";
    if (!line.Defect().empty())
    {
        log.Error(where + line.Defect());
        return Answer('2');
    }
    bool isEnd = false;
    std::string error;
    if (!CheckImageRecord(line.Body(), isEnd, error))
    {
        log.Error(where + error + ": \"" + line.Body() + "\"");
        return Answer('2');
    }
    const Storage& storage = m_context.GetStorage();
    // Created at the first line that passes the checks, so an exchange with nothing but bad lines
    // leaves an existing image alone. IsOpen keeps later lines from creating it again.
    if (storage.Enabled() && !m_file.IsOpen() && !m_file.Create(storage.LineImagePath(), error))
    {
        log.Error(where + "cannot store the image: " + error);
        return Answer('2');
    }
    if (m_file.IsOpen() && !m_file.Append(line.Text(), error))
    {
        log.Error(where + error);
        return Answer('2');
    }
    ++m_accepted;
    log.Traffic(where + "\"" + line.Body() + "\"");
    const unsigned long last = m_context.GetOptions().lastLine;
    // m_lines is at least 1 here, so a lastLine of 0 matches no line. Rejected lines count towards
    // it as well.
    if (isEnd || m_lines == last)
    {
        m_finished = true;
        log.Info("line bootloader: image complete, " + std::to_string(m_accepted) + " lines");
        return Answer('3');
    }
    Answer('1');
}

void LineBootloader::OnClosed()
{
    // An unfinished line is mentioned but neither stored nor answered.
    m_context.GetLog().Info("line bootloader: the PC closed the port after " + std::to_string(m_lines) +
                            " lines (" + std::to_string(m_accepted) + " accepted)" +
                            (m_line.Empty() ? "" : ", inside a line"));
}
