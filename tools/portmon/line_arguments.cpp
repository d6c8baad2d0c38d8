#include "line_arguments.h"

#include "platform/comm.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>

namespace zendrik::portmon {

namespace {

constexpr std::string_view kParityLetters = "NOEMS";
constexpr const char* kFlowNames[] = { "none", "xonxoff", "rtscts", "dtrdsr" };

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), isDigit);
}

// "COM" and digits, any case: a port name, right or wrong.
bool looksLikeComName(std::string_view word)
{
    return word.size() > 3 && base::equalsIgnoringAsciiCase(word.substr(0, 3), "COM") && allDigits(word.substr(3));
}

}  // namespace

std::optional<PortName> parsePortName(std::string_view word, std::string& error)
{
    error.clear();
    if (const int number = comm::comPortNumber(word))
        return PortName { PortName::Kind::Com, number, {} };
    if (looksLikeComName(word)) {
        error = "\"" + std::string(word) + "\" is not a port: COM1..COM4, a device path or a network port";
        return std::nullopt;
    }
    if (word.find("://") != std::string_view::npos) {
        if (comm::parseNetworkPort(word))
            return PortName { PortName::Kind::Network, 0, std::string(word) };
        error = "\"" + std::string(word)
            + "\" is no network port; write rfc2217://HOST:PORT or socket://HOST:PORT (an IPv6 address in brackets)";
        return std::nullopt;
    }
    if (word.find('/') != std::string_view::npos)
        return PortName { PortName::Kind::Device, 0, std::string(word) };
    return std::nullopt;
}

std::optional<Framing> parseFraming(std::string_view word, std::string& error)
{
    error.clear();
    if (word.empty() || !isDigit(word.front()))
        return std::nullopt;
    if (allDigits(word)) {
        error = "\"" + std::string(word) + "\" is no framing; a rate goes with -b (-b " + std::string(word) + ")";
        return std::nullopt;
    }
    Framing framing;
    const char parity = word.size() >= 3 ? static_cast<char>(std::toupper(static_cast<unsigned char>(word[1]))) : 0;
    const auto parityCode = parity ? kParityLetters.find(parity) : std::string_view::npos;
    const std::string_view stop = word.size() >= 3 ? word.substr(2) : std::string_view();
    if (word.front() >= '5' && word.front() <= '8' && parityCode != std::string_view::npos
        && (stop == "1" || stop == "1.5" || stop == "2")) {
        framing.byteSize = static_cast<std::uint8_t>(word.front() - '0');
        framing.parity = static_cast<std::uint8_t>(parityCode);
        framing.stopBits = stop == "1" ? 0 : stop == "1.5" ? 1 : 2;
        return framing;
    }
    error = "\"" + std::string(word)
        + "\" is no framing: data bits 5..8, parity N, O, E, M or S, stop bits 1, 1.5 or 2 (8N1, 7E2)";
    return std::nullopt;
}

std::optional<std::uint32_t> parseRate(std::string_view word)
{
    std::uint32_t rate = 0;
    const char* end = word.data() + word.size();
    const auto [rest, failure] = std::from_chars(word.data(), end, rate);
    if (!allDigits(word) || failure != std::errc() || rest != end || rate == 0)
        return std::nullopt;
    return rate;
}

std::optional<std::uint8_t> parseFlow(std::string_view word)
{
    const auto found = std::find(std::begin(kFlowNames), std::end(kFlowNames), word);
    if (found == std::end(kFlowNames))
        return std::nullopt;
    return static_cast<std::uint8_t>(found - std::begin(kFlowNames));
}

std::string framingText(const Framing& framing)
{
    std::string text = std::to_string(framing.byteSize);
    text += framing.parity < kParityLetters.size() ? kParityLetters[framing.parity] : '?';
    text += framing.stopBits == 0 ? "1" : framing.stopBits == 1 ? "1.5" : "2";
    return text;
}

const char* flowText(std::uint8_t handshake)
{
    return handshake < std::size(kFlowNames) ? kFlowNames[handshake] : "?";
}

}  // namespace zendrik::portmon
