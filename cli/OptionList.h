#pragma once

#include "cli/CliOptions.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A refusal in our words. Thrown from the options' callbacks, which run as each option is met,
// so that the first bad value on the line is the one reported.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Inside a command CLI11 takes "++" for the command's end; here it is a word like any other, so it
// passes CLI11 as a text that no command-line argument can be (it holds a zero byte).
extern const std::string kMaskedPlusPlus;
std::string Unmasked(const std::string& text);

// The commands and every option of mirolan-cli, once: what each option stores, the values it
// takes, the commands it applies to and the help's words for it. Parsing, OptionNames() and the
// help all read it.
class OptionList
{
public:
    // How an option takes a value.
    enum class Kind
    {
        Value,  // always one
        Flag,   // never
        Switch, // "--name=VALUE" may give one
    };

    // The parse stores into options.
    explicit OptionList(CliOptions& options);
    OptionList(const OptionList&) = delete;
    OptionList& operator=(const OptionList&) = delete;

    CLI::App& App() { return m_app; }
    const CLI::App& App() const { return m_app; }
    // The words given before the command, which then were no command.
    const std::vector<std::string>& BeforeCommand() const { return m_beforeCommand; }
    // The options in the order of the list; positionals are not among them.
    const std::vector<CLI::Option*>& Options() const { return m_order; }
    bool Takes(CliCommand command, const CLI::Option* option) const;
    Kind KindOf(const CLI::Option* option) const;
    static std::string LongName(const CLI::Option* option);

private:
    struct Rule
    {
        unsigned commands;
        Kind kind;
    };
    void Define();
    CLI::Option* Add(CLI::Option* option, unsigned commands, Kind kind, const char* help);
    CLI::Option* Value(const char* names, unsigned commands, const char* value, const char* help,
                       std::function<void(const std::string&)> store);
    CLI::Option* Flag(const char* names, unsigned commands, const char* help,
                      std::function<void()> store);
    CLI::Option* Switch(const char* names, unsigned commands, const char* help,
                        std::optional<bool>& store);
    void StorePorts(const std::string& list);

    CliOptions& m_options;
    CLI::App m_app;
    std::string m_group;
    std::vector<std::string> m_beforeCommand;
    std::vector<std::string> m_portsGiven;
    std::vector<CLI::Option*> m_order;
    std::map<const CLI::Option*, Rule> m_rules;
};
