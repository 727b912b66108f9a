#pragma once

#include <string>
#include <vector>

// A misbehaviour asked for on the command line: what the device does wrong, and when.
struct Fault
{
    enum class Action
    {
        Silent, // sends nothing more until the PC closes the port
        Wrong,  // sends a wrong reply (or a wrong byte)
        HangUp, // closes the pseudo-terminal, as if the device were unplugged, and ends
        Burst   // sends the reply several times over, the repeats unasked
    };
    enum class Point
    {
        Step,  // a named reply ("block:3"); index 0 matches every reply of that name
        Reply, // the n-th reply of the session, whatever it is
        Rx,    // when the n-th byte from the PC has arrived
        Tx     // at the n-th byte the device sends
    };

    Action action = Action::Silent;
    Point point = Point::Step;
    std::string step;   // Point::Step only
    unsigned long index = 0;

    bool MatchesStep(const std::string& name, unsigned long stepIndex, unsigned long replyNumber) const;
    std::string Describe() const;
};

// Parses "NAME", "NAME:N", "reply:N", "rx:N" or "tx:N". Returns false with error set when the text
// is not one of them.
bool ParseFaultPoint(const std::string& text, Fault& fault, std::string& error);

// The reply names a fault can be attached to, for messages and --help.
const std::vector<std::string>& StepNames();
