#pragma once

#include "files/UniqueFd.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A serial device server in a test: a TCP listener on 127.0.0.1 (a port of its own) and a
// thread that plays a script to the one connection it takes, step by step.
class ScriptedServer
{
public:
    struct Step
    {
        enum class Kind
        {
            Expect, // read until this many bytes came; they must be these
            Send,   // one write, then a pause: separate steps arrive as separate reads
            Gate,   // wait for Release()
            Close,  // close the connection
            Collect, // keep all that comes until the client closes (Collected)
        };
        Kind kind;
        std::string bytes;
    };
    static Step Expect(std::string bytes) { return {Step::Kind::Expect, std::move(bytes)}; }
    static Step Send(std::string bytes) { return {Step::Kind::Send, std::move(bytes)}; }
    static Step Gate() { return {Step::Kind::Gate, {}}; }
    static Step Close() { return {Step::Kind::Close, {}}; }
    static Step Collect() { return {Step::Kind::Collect, {}}; }

    explicit ScriptedServer(std::vector<Step> script);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // "rfc2217://127.0.0.1:PORT".
    std::string Url(const std::string& scheme) const;
    // Lets a Gate step go on.
    void Release();
    // Waits for the script's end, then for the client to close: empty when every step went as
    // written and nothing came after the last, else what went wrong.
    std::string Finish();
    // What a Collect step kept; after Finish.
    const std::string& Collected() const { return m_collected; }

private:
    void Play(std::vector<Step> script);

    files::UniqueFd m_listener;
    unsigned short m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_open = false;
    std::string m_failure;
    std::string m_collected;
    std::thread m_thread;
};
