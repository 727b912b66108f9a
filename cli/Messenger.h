#pragma once

#include "cli/OutputBoard.h"

#include <string>

// Messages of one port (or of the run as a whole, without a prefix), whole lines on the board.
class Messenger
{
public:
    Messenger(OutputBoard& board, std::string prefix, bool quiet);

    void Error(const std::string& text) const;
    // A sentence under an error.
    void Detail(const std::string& text) const;
    void Info(const std::string& text) const;
    OutputBoard& Board() const { return m_board; }
    const std::string& Prefix() const { return m_prefix; }

private:
    OutputBoard& m_board;
    std::string m_prefix;
    bool m_quiet;
};
