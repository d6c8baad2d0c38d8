// The command line of zendrik-portmon.
#pragma once

#include "monitor_attach.h"
#include "timeline.h"

#include <optional>
#include <string>
#include <vector>

namespace zendrik::portmon {

struct Options {
    std::vector<int> ports;  // 1..4, in the order given; empty: the stored port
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
