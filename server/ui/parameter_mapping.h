// The parameter dialog's radio-group positions and their mapping to and from a PortSettings
// record: plain data and functions, so every table runs without a window.
#pragma once

#include "platform/wintypes.h"

struct PortSettings;

namespace zendrik::ui {

// Positions of the selected button in each radio group (-1: none selected), in the order in
// which the dialog declares its members, plus the two queue sizes that pass through unchanged.
struct ParameterIndices {
    INT baud = 6;       // 9600 bit/s
    INT dataBits = 1;   // 8 bits
    INT parity = 0;     // none
    INT port = 0;       // COM1
    INT handshake = 0;  // none
    INT stopBits = 0;   // one stop bit
    INT rxQueueSize = 1024;
    INT txQueueSize = 1024;

    friend bool operator==(const ParameterIndices&, const ParameterIndices&) = default;
};

ParameterIndices indicesFromSettings(const PortSettings& settings);
// Writes all eight fields of `settings`; values outside the tables become the defaults.
void settingsFromIndices(const ParameterIndices& indices, PortSettings& settings);
// Replaces an index outside its group by the group's default. Parity 3 passes, although the
// group has only three buttons, so such a record opens with no parity button selected.
void applyRangeCheck(ParameterIndices& indices);

// For settings that may lie beyond the buttons (the port object's: any rate, 5..8 data bits,
// mark and space, a device path): a value without a button gets -1, shown with no button of
// its group selected. `port` is 1..4 for COM1..COM4, 0 for any other port.
ParameterIndices exactIndicesFromSettings(const PortSettings& settings, int port);
// Takes only the groups with a selected button into `settings` and `port`: a value the
// dialog could not show stays as it is unless the user picked another.
void applySelectedIndices(const ParameterIndices& indices, PortSettings& settings, int& port);

}  // namespace zendrik::ui
