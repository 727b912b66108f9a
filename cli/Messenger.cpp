/*
 * Puts the port's prefix before each message and hands the board one whole line; quiet mode drops
 * informational lines but keeps errors and their details.
 */
#include "cli/Messenger.h"

#include <utility>

Messenger::Messenger(OutputBoard& board, std::string prefix, bool quiet)
    : m_board(board), m_prefix(std::move(prefix)), m_quiet(quiet)
{
}

void Messenger::Error(const std::string& text) const
{
    m_board.Message("mirolan-cli: " + m_prefix + text);
}

void Messenger::Detail(const std::string& text) const
{
    m_board.Message(m_prefix + "  " + text);
}

void Messenger::Info(const std::string& text) const
{
    if (!m_quiet)
        m_board.Message(m_prefix + text);
}
