#include "options.h"

#include "platform/comm.h"

#include <string_view>

namespace zendrik::vdevice {

const char* const kUsage =
    "usage: zendrik-vdevice [--mode instrument|echo | --replay FILE [--timing]] [--path-file FILE]\n"
    "                       [--map COMn]\n"
    "\n"
    "Makes a pseudo-terminal pair and plays a small instrument on its far end. The device\n"
    "path a client opens is printed as the first line of standard output once everything\n"
    "below is in place. SIGINT or SIGTERM stop it and undo what it published.\n"
    "\n"
    "  --mode instrument  answer lines ended by CR, LF, CR LF or LF CR (default):\n"
    "                     *IDN? gives the identity, MEAS? a reading in volts,\n"
    "                     anything else \"ERROR: unknown command\"; replies end with CR LF\n"
    "  --mode echo        send back every byte as it came\n"
    "  --replay FILE      play the device side of a session that zendrik-portmon --record\n"
    "                     wrote: wait for each request, answer with the recorded response;\n"
    "                     at the stop, exit status 3 unless the whole session was played\n"
    "  --timing           with --replay, keep the recorded pause before each response\n"
    "  --path-file FILE   also write the device path to FILE (removed at the stop)\n"
    "  --map COMn         map COM1..COM4 to the device in ports.ini while it runs\n"
    "  --help             show this text\n"
    "  --version          show the version\n";

namespace {

// "--name value" and "--name=value" both work.
bool takeValue(const std::vector<std::string>& arguments, std::size_t& index, std::string_view name,
               std::string& value, std::string& error)
{
    const std::string& argument = arguments[index];
    if (argument.size() > name.size() && argument.compare(0, name.size(), name) == 0
        && argument[name.size()] == '=') {
        value = argument.substr(name.size() + 1);
        return true;
    }
    if (index + 1 >= arguments.size()) {
        error = std::string(name) + " needs a value";
        return false;
    }
    value = arguments[++index];
    return true;
}

bool isOption(const std::string& argument, std::string_view name)
{
    return argument == name
        || (argument.size() > name.size() && argument.compare(0, name.size(), name) == 0
            && argument[name.size()] == '=');
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error)
{
    Options options;
    bool modeGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string value;
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (isOption(argument, "--mode")) {
            if (!takeValue(arguments, i, "--mode", value, error))
                return std::nullopt;
            modeGiven = true;
            if (value == "instrument") {
                options.mode = Mode::Instrument;
            } else if (value == "echo") {
                options.mode = Mode::Echo;
            } else {
                error = "unknown mode \"" + value + "\" (instrument or echo)";
                return std::nullopt;
            }
        } else if (isOption(argument, "--path-file")) {
            if (!takeValue(arguments, i, "--path-file", value, error))
                return std::nullopt;
            if (value.empty()) {
                error = "--path-file needs a file name";
                return std::nullopt;
            }
            options.pathFile = value;
        } else if (isOption(argument, "--map")) {
            if (!takeValue(arguments, i, "--map", value, error))
                return std::nullopt;
            options.mapPort = comm::comPortNumber(value);
            if (options.mapPort == 0) {
                error = "\"" + value + "\" is not a port name (COM1..COM4)";
                return std::nullopt;
            }
        } else if (isOption(argument, "--replay")) {
            if (!takeValue(arguments, i, "--replay", value, error))
                return std::nullopt;
            if (value.empty()) {
                error = "--replay needs a file name";
                return std::nullopt;
            }
            options.replayFile = value;
        } else if (argument == "--timing") {
            options.timing = Timing::AsRecorded;
        } else {
            error = "unknown argument \"" + argument + "\"";
            return std::nullopt;
        }
    }
    if (options.replayFile && modeGiven) {
        error = "--replay plays a recorded device; it takes no --mode";
        return std::nullopt;
    }
    if (options.timing == Timing::AsRecorded && !options.replayFile) {
        error = "--timing goes with --replay";
        return std::nullopt;
    }
    return options;
}

}  // namespace zendrik::vdevice
