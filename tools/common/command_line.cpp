/*
 * Answers --help and --version for a program and words its complaint about a wrong command line,
 * all from the caller's Program record. The help text serves twice: printed whole for --help, and
 * cut at its first empty line for the synopsis in an error report.
 */
#include "command_line.h"

#include "platform/comm.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace zendrik::tools {

namespace {

// The help text up to its first empty line.
std::string_view synopsis(const char* help)
{
    std::string_view text = help;
    const auto end = text.find("\n\n");
    // Keeps one newline of the pair, so that the "Try" line usageError prints right after the
    // synopsis starts on its own line.
    return end == std::string_view::npos ? text : text.substr(0, end + 1);
}

}  // namespace

std::optional<int> handleStandardOptions(const Program& program, int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0)
            break;
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::fputs(program.help, stdout);
            // Buffered output that cannot be written, on a full disk for instance, shows up at the
            // flush and makes the status 1.
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argument, "--version") == 0) {
            std::printf("%s %s\n", program.name, ZENDRIK_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return std::nullopt;
}

int usageError(const Program& program, std::string_view problem)
{
    const std::string_view lines = synopsis(program.help);
    std::fprintf(stderr, "%s: %.*s\n%.*sTry '%s --help' for more information.\n", program.name,
                 static_cast<int>(problem.size()), problem.data(), static_cast<int>(lines.size()),
                 lines.data(), program.name);
    return kUsageStatus;
}

int parsePortArgument(std::string_view text)
{
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '4')
        return text[0] - '0';
    return comm::comPortNumber(text);
}

}  // namespace zendrik::tools
