#pragma once

#include "devsim/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The device's end of a pseudo-terminal pair.
//
// The device keeps a descriptor of the slave open itself. A master whose slave is closed reports
// POLLHUP without end (level-triggered), and a slave that is closed by its last user loses its
// settings; holding it avoids both. Whether the PC has the port open is then learnt from inotify
// events on the slave (IN_OPEN / IN_CLOSE), which come without polling. The master is in packet
// mode, so that a flush of the PC's input (at open, or by TCSAFLUSH) is seen: it discards what the
// device had sent.
class Pty
{
public:
    // Opens the pair in raw mode. Throws std::runtime_error with the reason when it cannot.
    Pty();

    const std::string& SlavePath() const { return m_slavePath; }
    int MasterFd() const { return m_master.Get(); }
    int WatchFd() const { return m_watch.Get(); }
    bool IsOpen() const { return m_master.Valid(); }

    enum class ReadResult
    {
        Data,    // data appended and/or a flush seen
        Nothing, // nothing to read now
        Error
    };
    // Reads what the PC has sent. pcFlushed becomes true when the PC flushed its input.
    ReadResult Read(std::string& data, bool& pcFlushed);
    // Writes at most count bytes; returns the number written, 0 when the terminal is full, -1 on
    // an error.
    long Write(const unsigned char* data, std::size_t count);
    // Bytes the PC has sent that are not read yet.
    std::size_t Unread() const;
    // Discards what the device sent that the PC has not read (after the PC closed the port).
    // Data the PC sent meanwhile is appended to data.
    void DiscardPcInput(std::string& data);

    // Open (true) and close (false) events of the slave, in order; empty when none is queued.
    std::vector<bool> ReadOpenCloseEvents();

    // Closes both ends: the PC sees the device go away.
    void HangUp();

private:
    UniqueFd m_master;
    UniqueFd m_slave;
    UniqueFd m_watch;
    std::string m_slavePath;
};

// A symbolic link to the terminal, removed on destruction when it still points there.
class PtyLink
{
public:
    PtyLink() = default;
    ~PtyLink() { Remove(); }
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;

    bool Create(const std::string& path, const std::string& target, std::string& error);
    void Remove();

private:
    std::string m_path, m_target;
};
