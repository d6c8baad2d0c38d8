#include "options.h"

#include "command_line.h"
#include "platform/comm.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

namespace zendrik::portmon {

const char* const kUsage =
    "usage: zendrik-portmon [OPTIONS] [COMn ...]\n"
    "\n"
    "Shows the traffic of COM1..COM4 (default: the port the library stored) in a monitor\n"
    "window per port and as a timeline on standard output; what comes on standard input is\n"
    "sent to the first port.\n"
    "\n"
    "  --time wall|relative  times of day (default) or seconds since the start\n"
    "  --log FILE        append the timeline to FILE as it goes\n"
    "  --record FILE     write the session to FILE for zendrik-vdevice --replay (one port)\n"
    "  --line-end END    send each LF of the input as END: lf, cr, crlf or lfcr\n"
    "  --hex             bytes as hexadecimal digits, with an ASCII column on the timeline\n"
    "  --crlf            CR and LF shown as \"CR\" and \"LF\" in the window\n"
    "  --headless        the in-memory desktop instead of a real one (for --png)\n"
    "  --png FILE        at the end, the first port's monitor window as a PNG picture\n"
    "  --linger MS       after the end of input, keep monitoring for MS milliseconds\n"
    "  --port COMn       the same as COMn (a bare 1..4 also works)\n"
    "  --help            show this text\n"
    "  --version         show the version\n";

namespace {

bool parseNumber(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && rest == end;
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error)
{
    Options options;
    auto addPort = [&](int number, const std::string& spelt) {
        if (number < 1 || number > 4) {
            error = "\"" + spelt + "\" is not a port (COM1..COM4)";
            return false;
        }
        if (std::find(options.ports.begin(), options.ports.end(), number) != options.ports.end()) {
            error = "COM" + std::to_string(number) + " is named twice";
            return false;
        }
        options.ports.push_back(number);
        return true;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        const bool takesValue = argument == "--port" || argument == "--png" || argument == "--linger"
            || argument == "--time" || argument == "--log" || argument == "--record" || argument == "--line-end";
        if (takesValue && !hasValue) {
            error = argument + " needs a value";
            return std::nullopt;
        }
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--hex") {
            options.monitor.hexMode = true;
        } else if (argument == "--crlf") {
            options.monitor.showCrLf = true;
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--port") {
            const std::string& value = arguments[++i];
            if (!addPort(tools::parsePortArgument(value), value))
                return std::nullopt;
        } else if (argument == "--png") {
            options.png = arguments[++i];
        } else if (argument == "--linger") {
            if (!parseNumber(arguments[++i], options.lingerMs) || options.lingerMs < 0) {
                error = "--linger needs a number of milliseconds";
                return std::nullopt;
            }
        } else if (argument == "--time") {
            const std::string& value = arguments[++i];
            if (value == "wall") {
                options.timeStyle = TimeStyle::Wall;
            } else if (value == "relative") {
                options.timeStyle = TimeStyle::Relative;
            } else {
                error = "--time is wall or relative";
                return std::nullopt;
            }
        } else if (argument == "--log") {
            options.logFile = arguments[++i];
        } else if (argument == "--record") {
            options.recordFile = arguments[++i];
        } else if (argument == "--line-end") {
            const std::string& value = arguments[++i];
            static const std::pair<const char*, const char*> kEnds[] = {
                { "lf", "\n" }, { "cr", "\r" }, { "crlf", "\r\n" }, { "lfcr", "\n\r" }
            };
            const auto end = std::find_if(std::begin(kEnds), std::end(kEnds),
                                          [&](const auto& known) { return value == known.first; });
            if (end == std::end(kEnds)) {
                error = "--line-end is lf, cr, crlf or lfcr";
                return std::nullopt;
            }
            options.lineEnd = end->second;
        } else if (comm::comPortNumber(argument) != 0) {
            if (!addPort(comm::comPortNumber(argument), argument))
                return std::nullopt;
        } else {
            error = "unknown argument \"" + argument + "\"";
            return std::nullopt;
        }
    }
    if (!options.recordFile.empty() && options.ports.size() > 1) {
        error = "--record takes the session of one port";
        return std::nullopt;
    }
    return options;
}

}  // namespace zendrik::portmon
