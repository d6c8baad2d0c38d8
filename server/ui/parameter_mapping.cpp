#include "parameter_mapping.h"

#include "serial/port_settings.h"

#include <array>

namespace zendrik::ui {
namespace {

constexpr std::array<DWORD, 8> kBaudRates = {110, 300, 600, 1200, 2400, 4800, 9600, 19200};
constexpr INT kDefaultBaudIndex = 6;

// The buttons read None, XON / XOFF, DTR / DSR, RTS / CTS; the codes run none, XON/XOFF,
// RTS/CTS, DTR/DSR. The swap is its own inverse.
constexpr std::array<INT, 4> kHandshakeSwap = {0, 1, 3, 2};

bool inRange(INT value, INT low, INT high) { return value >= low && value <= high; }

}  // namespace

ParameterIndices indicesFromSettings(const PortSettings& settings)
{
    ParameterIndices indices;
    indices.baud = kDefaultBaudIndex;
    for (std::size_t i = 0; i < kBaudRates.size(); ++i) {
        if (settings.baudRate == kBaudRates[i])
            indices.baud = static_cast<INT>(i);
    }
    indices.dataBits = settings.byteSize == 7 ? 0 : 1;
    indices.stopBits = settings.stopBits == 2 ? 1 : 0;
    const unsigned parity = static_cast<BYTE>(settings.parity);
    indices.parity = parity <= 3 ? static_cast<INT>(parity) : 0;
    const unsigned handshake = static_cast<BYTE>(settings.handshake);
    indices.handshake = handshake <= 3 ? kHandshakeSwap[handshake] : 0;
    indices.port = inRange(settings.port, 0, 3) ? settings.port : 0;
    indices.rxQueueSize = static_cast<INT>(settings.rxQueueSize);
    indices.txQueueSize = static_cast<INT>(settings.txQueueSize);
    return indices;
}

void settingsFromIndices(const ParameterIndices& indices, PortSettings& settings)
{
    settings.baudRate = inRange(indices.baud, 0, 7) ? kBaudRates[static_cast<std::size_t>(indices.baud)]
                                                    : kBaudRates[kDefaultBaudIndex];
    settings.byteSize = indices.dataBits == 0 ? 7 : 8;
    settings.stopBits = indices.stopBits == 0 ? 0 : 2;
    settings.parity = static_cast<BYTE>(inRange(indices.parity, 0, 3) ? indices.parity : 0);
    settings.handshake = static_cast<BYTE>(
        inRange(indices.handshake, 0, 3) ? kHandshakeSwap[static_cast<std::size_t>(indices.handshake)] : 0);
    settings.port = inRange(indices.port, 0, 3) ? indices.port : 0;
    settings.rxQueueSize = static_cast<DWORD>(indices.rxQueueSize);
    settings.txQueueSize = static_cast<DWORD>(indices.txQueueSize);
}

void applyRangeCheck(ParameterIndices& indices)
{
    if (!inRange(indices.baud, 0, 7))
        indices.baud = kDefaultBaudIndex;
    if (!inRange(indices.dataBits, 0, 1))
        indices.dataBits = 1;
    if (!inRange(indices.stopBits, 0, 1))
        indices.stopBits = 0;
    if (!inRange(indices.parity, 0, 3))
        indices.parity = 0;
    if (!inRange(indices.handshake, 0, 3))
        indices.handshake = 0;
    if (!inRange(indices.port, 0, 3))
        indices.port = 0;
}

ParameterIndices exactIndicesFromSettings(const PortSettings& settings, int port)
{
    ParameterIndices indices = indicesFromSettings(settings);
    indices.baud = -1;
    for (std::size_t i = 0; i < kBaudRates.size(); ++i) {
        if (settings.baudRate == kBaudRates[i])
            indices.baud = static_cast<INT>(i);
    }
    indices.dataBits = settings.byteSize == 7 ? 0 : settings.byteSize == 8 ? 1 : -1;
    indices.stopBits = settings.stopBits == 0 ? 0 : settings.stopBits == 2 ? 1 : -1;
    indices.parity = settings.parity <= 2 ? settings.parity : -1;
    indices.port = inRange(port, 1, 4) ? port - 1 : -1;
    return indices;
}

void applySelectedIndices(const ParameterIndices& indices, PortSettings& settings, int& port)
{
    PortSettings picked = settings;
    settingsFromIndices(indices, picked);
    if (inRange(indices.baud, 0, 7))
        settings.baudRate = picked.baudRate;
    if (inRange(indices.dataBits, 0, 1))
        settings.byteSize = picked.byteSize;
    if (inRange(indices.stopBits, 0, 1))
        settings.stopBits = picked.stopBits;
    if (inRange(indices.parity, 0, 2))
        settings.parity = picked.parity;
    if (inRange(indices.handshake, 0, 3))
        settings.handshake = picked.handshake;
    if (inRange(indices.port, 0, 3))
        port = indices.port + 1;
}

}  // namespace zendrik::ui
