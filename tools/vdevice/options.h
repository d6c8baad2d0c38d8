// The command line of zendrik-vdevice.
#pragma once

#include "device_loop.h"
#include "replay_loop.h"

#include <optional>
#include <string>
#include <vector>

namespace zendrik::vdevice {

struct Options {
    Mode mode = Mode::Instrument;
    std::optional<std::string> pathFile;  // where to write the device path
    int mapPort = 0;                      // 1..4: map COMn to the device while it runs
    std::optional<std::string> replayFile;  // play the device side of this session record
    Timing timing = Timing::AtOnce;
    bool help = false;
};

// nullopt and a message in `error` for a command line that cannot be used.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error);

extern const char* const kUsage;

}  // namespace zendrik::vdevice
