#include "options.h"

#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

namespace zendrik::portmon {

const char* const kUsage =
    "usage: zendrik-portmon [OPTIONS] [PORT [FRAMING] ...]\n"
    "       zendrik-portmon [OPTIONS] --relay PORT [FRAMING] --link PATH ...\n"
    "\n"
    "Shows the traffic of serial ports (default: the port the library stored) in a monitor\n"
    "window per port and as a timeline on standard output; what comes on standard input is\n"
    "sent to the first port. A PORT is COM1..COM4, a device path or a network port\n"
    "(rfc2217://HOST:PORT, socket://HOST:PORT); FRAMING after it is data bits, parity\n"
    "(N, O, E, M, S) and stop bits (1, 1.5, 2): 8N1, 7E2. The line options override the\n"
    "stored parameters for this run only.\n"
    "\n"
    "  -b, --baud RATE   the rate in bit/s\n"
    "  --flow FLOW       none, xonxoff, rtscts or dtrdsr\n"
    "  --relay PORT      hold PORT and pass its traffic to and from a pseudo-terminal ...\n"
    "  --link PATH       ... published as the link PATH for another program\n"
    "  --time wall|relative  times of day (default) or seconds since the start\n"
    "  --log FILE        append the timeline to FILE as it goes\n"
    "  --record FILE     write the session to FILE for zendrik-vdevice --replay (one port)\n"
    "  --line-end END    send each LF of the input as END: lf, cr, crlf or lfcr\n"
    "  --hex             bytes as hexadecimal digits, with an ASCII column on the timeline\n"
    "  --crlf            CR and LF shown as \"CR\" and \"LF\" in the window\n"
    "  --headless        the in-memory desktop instead of a real one (for --png)\n"
    "  --png FILE        at the end, the first port's monitor window as a PNG picture\n"
    "  --linger MS       after the end of input, keep monitoring for MS milliseconds\n"
    "  --port PORT       the same as PORT (a bare 1..4 also works)\n"
    "  --help            show this text\n"
    "  --version         show the version\n";

namespace {

constexpr int kSlots = 4;

bool parseNumber(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && rest == end;
}

// Device and network ports borrow the numbers that no COM port of the run names.
bool assignSlots(std::vector<PortChoice>& ports, std::string& error)
{
    if (ports.size() > kSlots) {
        error = "at most four ports at once";
        return false;
    }
    bool taken[kSlots + 1] = {};
    for (const PortChoice& port : ports) {
        if (port.name.kind == PortName::Kind::Com)
            taken[port.name.number] = true;
    }
    int next = 1;
    for (PortChoice& port : ports) {
        if (port.name.kind == PortName::Kind::Com) {
            port.slot = port.name.number;
            continue;
        }
        while (taken[next])
            ++next;
        port.slot = next;
        taken[next] = true;
    }
    return true;
}

}  // namespace

std::string displayName(const PortChoice& port)
{
    return port.name.kind == PortName::Kind::Com ? "COM" + std::to_string(port.name.number) : port.name.device;
}

std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error)
{
    Options options;
    bool plainPorts = false;
    auto addPort = [&](const PortName& name, const std::string& spelt) {
        const bool twice = std::any_of(options.ports.begin(), options.ports.end(),
                                       [&](const PortChoice& port) { return port.name == name; });
        if (twice) {
            error = "\"" + spelt + "\" is named twice";
            return false;
        }
        options.ports.push_back(PortChoice { name, 0, std::nullopt, {} });
        return true;
    };
    // A port word, or (with `error` set) why it is none.
    auto portOf = [&](const std::string& value) -> std::optional<PortName> {
        if (const int number = tools::parsePortArgument(value))
            return PortName { PortName::Kind::Com, number, {} };
        auto name = parsePortName(value, error);
        if (!name && error.empty())
            error = "\"" + value + "\" is not a port: COM1..COM4, a device path or a network port";
        return name;
    };
    // Whether the last argument was a port, so that a framing may follow it.
    bool afterPort = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        const bool takesValue = argument == "--port" || argument == "--png" || argument == "--linger"
            || argument == "--time" || argument == "--log" || argument == "--record" || argument == "--line-end"
            || argument == "-b" || argument == "--baud" || argument == "--flow" || argument == "--relay"
            || argument == "--link";
        if (takesValue && !hasValue) {
            error = argument + " needs a value";
            return std::nullopt;
        }
        const bool wasAfterPort = std::exchange(afterPort, false);
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--hex") {
            options.monitor.hexMode = true;
        } else if (argument == "--crlf") {
            options.monitor.showCrLf = true;
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--port" || argument == "--relay") {
            const std::string& value = arguments[++i];
            const auto name = portOf(value);
            if (!name || !addPort(*name, value))
                return std::nullopt;
            if (argument == "--relay")
                options.relay = true;
            else
                plainPorts = true;
            afterPort = true;
        } else if (argument == "--link") {
            if (options.ports.empty() || !options.ports.back().link.empty() || !options.relay) {
                error = "--link names where a relay's pseudo-terminal goes: give it after --relay PORT";
                return std::nullopt;
            }
            options.ports.back().link = arguments[++i];
            if (options.ports.back().link.empty()) {
                error = "--link needs a path";
                return std::nullopt;
            }
        } else if (argument == "-b" || argument == "--baud") {
            options.rate = parseRate(arguments[++i]);
            if (!options.rate) {
                error = argument + " needs a rate in bit/s, such as 115200";
                return std::nullopt;
            }
        } else if (argument == "--flow") {
            options.handshake = parseFlow(arguments[++i]);
            if (!options.handshake) {
                error = "--flow is none, xonxoff, rtscts or dtrdsr";
                return std::nullopt;
            }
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
        } else if (const auto given = parseFraming(argument, error); given || !error.empty()) {
            if (!given)
                return std::nullopt;
            if (!wasAfterPort) {
                error = "the framing \"" + argument + "\" goes right after its port (COM1 " + argument + ")";
                return std::nullopt;
            }
            options.ports.back().framing = *given;
        } else if (const auto name = argument.rfind("-", 0) == 0 ? std::nullopt : parsePortName(argument, error);
                   name || !error.empty()) {
            if (!name || !addPort(*name, argument))
                return std::nullopt;
            plainPorts = true;
            afterPort = true;
        } else {
            error = "unknown argument \"" + argument + "\"";
            return std::nullopt;
        }
    }
    if (options.relay) {
        if (plainPorts) {
            error = "a relay run relays every port: name each with --relay PORT --link PATH";
            return std::nullopt;
        }
        for (const PortChoice& port : options.ports) {
            if (port.link.empty()) {
                error = "the relay of " + displayName(port) + " needs --link PATH";
                return std::nullopt;
            }
        }
    }
    if (!options.recordFile.empty() && options.ports.size() > 1) {
        error = "--record takes the session of one port";
        return std::nullopt;
    }
    if (!assignSlots(options.ports, error))
        return std::nullopt;
    return options;
}

}  // namespace zendrik::portmon
