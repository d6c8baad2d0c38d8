// The command-line conventions every program of the project follows: --help on standard output
// with status 0, --version, a wrong command line reported on standard error with status 2,
// and COM port arguments spelt COM1..COM4.
#pragma once

#include <optional>
#include <string_view>

namespace zendrik::tools {

// The exit status of a command line that cannot be used.
inline constexpr int kUsageStatus = 2;

struct Program {
    const char* name;  // "zendrik-ports"
    // The --help text: the synopsis line(s) starting with "usage:", an empty line, the rest.
    const char* help;
};

// --help (or -h) prints the help text, --version the name and version, both on standard
// output; either one among the arguments (before a "--") ends the program with status 0,
// which is returned. nullopt when neither is there.
std::optional<int> handleStandardOptions(const Program& program, int argc, char** argv);

// "NAME: PROBLEM", the synopsis and a pointer to --help on standard error; returns 2.
int usageError(const Program& program, std::string_view problem);

// 1..4 for COM1..COM4 (any case); the bare numbers 1..4 of older command lines also work.
// 0 for anything else.
int parsePortArgument(std::string_view text);

}  // namespace zendrik::tools
