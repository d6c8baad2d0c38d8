// The device's side of the cable: reads what a client sends and answers it, until a stop signal.
#pragma once

#include "stop_signals.h"

#include <string>

namespace zendrik::vdevice {

enum class Mode { Instrument, Echo };

// Serves `controller` (non-blocking) until `stop` is requested. false with a message in
// `error` when the line fails.
bool serveDevice(int controller, Mode mode, const StopSignals& stop, std::string& error);

}  // namespace zendrik::vdevice
