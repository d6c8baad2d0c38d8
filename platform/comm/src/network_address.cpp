// Map values that name a serial port on another machine.
#include "platform/comm.h"

#include <arpa/inet.h>
#include <charconv>

namespace zendrik::comm {

namespace {

bool isHostNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_';
}

// The whole text must be decimal digits: from_chars takes no sign or leading space for an
// unsigned, and the check of `end` refuses anything left over. Zero is refused, and leading zeros
// count towards the five characters, so "00080" gives 80 but "000080" fails.
std::optional<std::uint16_t> portNumber(std::string_view text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text.size() > 5 || error != std::errc() || end != text.data() + text.size() || value == 0
        || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// "timeout=SECONDS", the only query a port takes: a misspelt one must not pass unnoticed.
std::optional<unsigned> timeoutSeconds(std::string_view query)
{
    constexpr std::string_view key = "timeout=";
    // An empty query fails here too, so "host:4000?" is refused rather than read as having no
    // time-out.
    if (query.substr(0, key.size()) != key)
        return std::nullopt;
    query.remove_prefix(key.size());
    unsigned value = 0;
    const auto [end, error] = std::from_chars(query.data(), query.data() + query.size(), value);
    if (query.empty() || query.size() > 4 || error != std::errc() || end != query.data() + query.size() || value == 0
        || value > NetworkPort::kMaxTimeout)
        return std::nullopt;
    return value;
}

}  // namespace

// Cuts the value from the left: scheme, host, then port with its optional query. Any part that
// does not fit refuses the whole value, so a caller never gets a half-filled port.
std::optional<NetworkPort> parseNetworkPort(std::string_view value)
{
    NetworkPort result;
    const auto scheme = value.find("://");
    if (scheme == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = value.substr(0, scheme);
    if (base::equalsIgnoringAsciiCase(name, "rfc2217"))
        result.protocol = NetworkPort::Protocol::Rfc2217;
    else if (base::equalsIgnoringAsciiCase(name, "socket"))
        result.protocol = NetworkPort::Protocol::Raw;
    else
        return std::nullopt;

    std::string_view rest = value.substr(scheme + 3);
    std::string_view host;
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        // A port is required after the bracket; testing the size first keeps rest[close + 1]
        // within the text.
        if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return std::nullopt;
        host = rest.substr(1, close - 1);
        in6_addr address {};
        // inet_pton needs a terminated string, hence the copy. Only its verdict counts: the
        // address is dropped and the host stays text.
        if (host.size() >= INET6_ADDRSTRLEN || inet_pton(AF_INET6, std::string(host).c_str(), &address) != 1)
            return std::nullopt;
        // Skips "]:" as well: in "[::1]:4000" close is 4, the host is "::1", and removing 6
        // characters leaves "4000".
        rest.remove_prefix(close + 2);
    } else {
        const auto colon = rest.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        host = rest.substr(0, colon);
        // A name or an IPv4 literal; an unbracketed IPv6 literal has more colons and fails below.
        if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.')
            return std::nullopt;
        for (char c : host) {
            if (!isHostNameChar(c))
                return std::nullopt;
        }
        rest.remove_prefix(colon + 1);
    }
    // The query comes off before the port is read, because portNumber accepts nothing after the
    // digits. Without one, result.timeout keeps its default.
    const auto query = rest.find('?');
    if (query != std::string_view::npos) {
        const auto timeout = timeoutSeconds(rest.substr(query + 1));
        if (!timeout)
            return std::nullopt;
        result.timeout = *timeout;
        rest = rest.substr(0, query);
    }
    const auto port = portNumber(rest);
    if (!port)
        return std::nullopt;
    // `host` only views the caller's text, so the result takes its own copy.
    result.host = std::string(host);
    result.port = *port;
    return result;
}

}  // namespace zendrik::comm
