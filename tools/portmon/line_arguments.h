// The words of the monitor's command line that name a port and its line: COM1..COM4, a device
// path or a network port; the framing ("8N1", "7E2"), the rate and the flow control. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zendrik::portmon {

struct PortName {
    enum class Kind { Com, Device, Network };
    Kind kind = Kind::Com;
    int number = 0;      // Com: 1..4
    std::string device;  // Device: the path as given; Network: the rfc2217:// or socket:// value

    bool operator==(const PortName&) const = default;
};

// The port `word` names. nullopt with `error` empty for a word that is no port at all (so the
// caller may try it as something else), with `error` set for one that tries and fails ("COM5",
// "socket://host").
std::optional<PortName> parsePortName(std::string_view word, std::string& error);

// Data bits, parity and stop bits, in the codes of the stored port settings.
struct Framing {
    std::uint8_t byteSize = 8;  // 5..8
    std::uint8_t parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t stopBits = 0;  // 0 one, 1 one and a half, 2 two

    bool operator==(const Framing&) const = default;
};

// "8N1", "7E2", "8n1.5": data bits 5..8, parity N O E M S (any case), stop bits 1, 1.5 or 2.
// nullopt with `error` empty for a word that does not start with a digit, set for one that
// does but is no framing (a rate given where the framing goes, "8X1", "9N1").
std::optional<Framing> parseFraming(std::string_view word, std::string& error);

// A rate in bit/s: a decimal number from 1 up; whether the line can carry it is the device's
// verdict at the open.
std::optional<std::uint32_t> parseRate(std::string_view word);

// "none", "xonxoff", "rtscts", "dtrdsr": the handshake codes 0..3.
std::optional<std::uint8_t> parseFlow(std::string_view word);

// The short forms back, for the timeline: "8N1", "7E1.5"; "none" .. "dtrdsr".
std::string framingText(const Framing& framing);
const char* flowText(std::uint8_t handshake);

}  // namespace zendrik::portmon
