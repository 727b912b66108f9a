#include "cli/Commands.h"

#include "cli/HelpText.h"
#include "cli/LinkSettings.h"
#include "cli/Messenger.h"
#include "cli/OutputBoard.h"
#include "cli/PortJob.h"
#include "cli/PortLabels.h"
#include "cli/PortsCommand.h"
#include "cli/RunPlan.h"
#include "cli/RunReport.h"
#include "cli/UploadImage.h"
#include "config/UserConfigFile.h"
#include "files/FileNames.h"
#include "files/TemporaryFile.h"
#include "protocol/DeviceText.h"
#include "transfer/Parallel.h"
#include "transfer/Requests.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace
{
// Trouble with the settings file, said once a run.
void SaySettingsFileNote(const Messenger& out)
{
    const wxString note = TakeUserConfigNote();
    if (!note.empty())
        out.Info("mirolan-cli: note: " + std::string(note.mb_str(wxConvFile)));
}

// Ends the run: a result that could not be written is a failure, and said so.
int CheckedOutput(const Messenger& out, int status)
{
    if (const int error = out.Board().OutputError())
    {
        if (!out.Board().OutputErrorSaid())
            out.Error(std::string("cannot write to standard output: ") + std::strerror(error));
        return status == EXIT_OK ? EXIT_TRANSFER_FAILED : status;
    }
    return status;
}
} // namespace

int RunCommand(const CliOptions& options)
{
    if (options.command == CliCommand::Ports)
    {
        OutputBoard board(ProgressStyle::Quiet, stderr, stdout);
        const Messenger out(board, "", options.quiet);
        const int status = ListPorts(options.json);
        SaySettingsFileNote(out);
        return CheckedOutput(out, status);
    }

    // Every port given, or the one of the settings.
    std::vector<std::optional<std::string>> given;
    if (options.ports.empty())
        given.push_back(options.line.port);
    else
        given.assign(options.ports.begin(), options.ports.end());
    const bool several = given.size() > 1;

    OutputBoard board(ChooseProgressStyle(options.quiet, stderr), stderr, stdout, several);
    const Messenger out(board, "", options.quiet);
    const std::string verb = CommandName(options.command);

    std::vector<PortPlan> ports(given.size());
    for (std::size_t i = 0; i < given.size(); ++i)
    {
        LineOverrides line = options.line;
        line.port = given[i];
        // The settings' notes once, not once a port.
        std::vector<std::string> notes;
        ports[i].params = EffectiveInterfaceParams(line, notes);
        ports[i].port = std::string(ports[i].params.port.mb_str(wxConvFile));
        if (i == 0)
        {
            SaySettingsFileNote(out);
            for (const std::string& note : notes)
                out.Info("mirolan-cli: note: " + note);
        }
        // The line settings are the same for every port: said once, each port's own line after.
        if (options.verbose)
            for (const std::string& text : DescribeSettingSources(line))
                if (i == 0 || text.rfind("port:", 0) == 0)
                    board.Message("mirolan-cli: " + text);
    }

    // The line settings contradict the command: no port would do better, so it is a usage
    // error for the run, said before any device is woken. The parser cannot know it: the
    // saved settings may turn Xon/Xoff on.
    const std::string flowRefusal = XonXoffRefusal(options.memory, ports.front().params.xonXoff == 1);
    if (!flowRefusal.empty())
    {
        out.Error(flowRefusal);
        out.Detail(options.line.xonxoff ? "Xon/Xoff is on by the option --xonxoff."
                                        : "Xon/Xoff is on in the saved settings; --no-xonxoff turns "
                                          "it off for this run.");
        board.Message(UsageHint(options.command));
        return EXIT_USAGE;
    }
    const auto fileFailed = [&](const std::string& reason) {
        out.Error(verb + " failed: File error");
        out.Detail(reason + ".");
        return EXIT_TRANSFER_FAILED;
    };

    Plan plan(options);
    plan.several = several;
    PrivateTempFile stdinCopy;
    if (options.command == CliCommand::Upload)
    {
        std::string reason;
        if (!PrepareImage(plan, stdinCopy, reason))
            return fileFailed(reason);
    }
    plan.toStdout = options.command == CliCommand::Download && options.operands[0] == kStream;
    if (options.command == CliCommand::Fetch)
    {
        if (!IsFolder(options.dir))
            return fileFailed("there is no folder '" + EscapePath(options.dir) + "'");
    }

    std::vector<std::string> names;
    for (const PortPlan& port : ports)
        names.push_back(port.port);
    const std::vector<std::string> labels = PortLabels(names);
    for (std::size_t i = 0; i < ports.size(); ++i)
    {
        PortPlan& port = ports[i];
        port.label = labels[i];
        port.prefix = several ? port.label + ": " : std::string();
        if (!options.tracePath.empty())
        {
            const std::string path =
                several ? PerPortPath(options.tracePath, port.label) : options.tracePath;
            port.trace.reset(std::fopen(path.c_str(), "we"));
            if (!port.trace)
                return fileFailed("cannot write the trace file '" + EscapePath(path) +
                                  "': " + std::strerror(errno));
        }
        if (options.command == CliCommand::Download)
            port.target = several ? PerPortPath(options.operands[0], port.label) : options.operands[0];
        if (options.command == CliCommand::Fetch)
            port.dir = several ? options.dir + "/" + port.label : options.dir;
    }

    std::vector<std::unique_ptr<PortJob>> jobs;
    for (PortPlan& port : ports)
        jobs.push_back(std::make_unique<PortJob>(plan, port, board));
    std::vector<std::function<void()>> runs;
    for (const std::unique_ptr<PortJob>& job : jobs)
        runs.push_back([&job] { job->Run(); });
    RunTogether(runs);
    board.Close();

    std::vector<PortOutcome> outcomes;
    for (const std::unique_ptr<PortJob>& job : jobs)
        outcomes.push_back(job->Outcome());
    const int status = several ? CombinedStatus(outcomes) : outcomes.front().status;

    if (several && !options.json && !options.quiet)
        for (const std::string& line : RunTable(outcomes))
            board.Message(line);
    if (options.json)
    {
        const std::string document =
            options.command == CliCommand::List
                ? ListJson(outcomes.front(), jobs.front()->Received(), jobs.front()->Names())
                : RunJson(verb,
                          options.command == CliCommand::Fetch ? std::string() : options.memory,
                          outcomes, status);
        board.Result(document);
    }
    return CheckedOutput(out, status);
}
