// The device side of a replayed session: answers a client over the pseudo-terminal with the
// recorded responses, in order, as its requests match (see replay_player.h).
#pragma once

#include "replay_player.h"
#include "stop_signals.h"

#include <functional>
#include <string>

namespace zendrik::vdevice {

enum class Timing { AtOnce, AsRecorded };

// Serves `controller` (non-blocking) until `stop` is requested. `report` is called once when
// a request does not match, with what came and what was expected. false with a message in
// `error` when the line fails.
bool serveReplay(int controller, ReplayPlayer& player, Timing timing, const StopSignals& stop,
                 const std::function<void(const std::string&)>& report, std::string& error);

}  // namespace zendrik::vdevice
