// zendrik-vdevice: a virtual serial device on a pseudo-terminal pair (see README.md).
//
// Exit status: 0 after a clean stop, 1 when the device cannot be set up or the line fails,
// 2 for a wrong command line, 3 when a replayed session was not played to its end.
#include "command_line.h"
#include "device_loop.h"
#include "options.h"
#include "pseudo_terminal.h"
#include "publication.h"
#include "replay_loop.h"
#include "stop_signals.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace zendrik::vdevice;

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "zendrik-vdevice: %s\n", message.c_str());
    return 1;
}

std::optional<ReplayPlayer> loadRecord(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (!file || !(text << file.rdbuf())) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    auto steps = zendrik::tools::parseRecord(text.str(), error);
    if (!steps) {
        error = path + ": " + error;
        return std::nullopt;
    }
    return ReplayPlayer(std::move(*steps));
}

}  // namespace

int main(int argc, char** argv)
{
    const zendrik::tools::Program program = {"zendrik-vdevice", kUsage};
    if (const auto status = zendrik::tools::handleStandardOptions(program, argc, argv))
        return *status;
    std::string error;
    const auto options = parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options)
        return zendrik::tools::usageError(program, error);
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    std::optional<ReplayPlayer> replay;
    if (options->replayFile) {
        replay = loadRecord(*options->replayFile, error);
        if (!replay)
            return fail(error);
    }

    // From here a stop signal waits for the loop, so setup and the withdrawal are never cut.
    StopSignals stop;
    auto pty = zendrik::tools::PseudoTerminal::open(error);
    if (!pty)
        return fail(error);
    Publication publication(pty->devicePath());
    if (options->pathFile && !publication.writePathFile(*options->pathFile, error))
        return fail(error);
    if (options->mapPort != 0 && !publication.mapPort(options->mapPort, error))
        return fail(error);

    // The first line tells a waiting reader that the device is ready and published.
    std::printf("%s\n", pty->devicePath().c_str());
    std::fflush(stdout);

    const auto report = [](const std::string& what) {
        std::fprintf(stderr, "zendrik-vdevice: unexpected request, %s\n", what.c_str());
    };
    const bool served = replay ? serveReplay(pty->controller(), *replay, options->timing, stop, report, error)
                               : serveDevice(pty->controller(), options->mode, stop, error);
    std::vector<std::string> notes;
    publication.withdraw(notes);
    for (const auto& note : notes)
        std::fprintf(stderr, "zendrik-vdevice: %s\n", note.c_str());
    if (!served)
        return fail(error);
    if (replay) {
        std::fprintf(stderr, "zendrik-vdevice: replay %s%s\n", replay->failed() ? "failed: " : "",
                     replay->position().c_str());
        return replay->complete() ? 0 : 3;
    }
    return 0;
}
