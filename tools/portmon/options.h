// The command line of zendrik-portmon.
#pragma once

#include "line_arguments.h"
#include "monitor_attach.h"
#include "timeline.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zendrik::portmon {

// One port of the run, as the command line names it.
struct PortChoice {
    PortName name;
    // 1..4: the COM port the library opens it as (a device or network port borrows a number
    // that no COM port of the run uses, for this process only).
    int slot = 0;
    std::optional<Framing> framing;  // given after the port: overrides the stored framing
    std::string link;                // a relay: where its pseudo-terminal is published
};

// The port as the timeline and the window name it: "COM2", "/dev/ttyUSB0", "socket://h:4000".
std::string displayName(const PortChoice& port);

struct Options {
    std::vector<PortChoice> ports;  // in the order given; empty: the stored port
    std::optional<std::uint32_t> rate;       // -b: every port's rate for this run
    std::optional<std::uint8_t> handshake;   // --flow: every port's handshake for this run
    bool relay = false;                      // every port is a relay (--relay PORT --link PATH)
    bool headless = false;
    std::string png;
    int lingerMs = 0;
    TimeStyle timeStyle = TimeStyle::Wall;
    std::string logFile;
    std::string recordFile;
    // What each LF of standard input is sent as; empty: the input goes out unchanged.
    std::string lineEnd;
    bool help = false;
    zendrik::ui::MonitorOptions monitor;
};

// nullopt and a message in `error` for a command line that cannot be used.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error);

extern const char* const kUsage;

}  // namespace zendrik::portmon
