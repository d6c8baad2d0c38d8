#include "model/display_scale.h"

#include <cctype>
#include <cmath>

namespace zendrik::window {

namespace {

constexpr double minFactor = 0.5;
constexpr double maxFactor = 4.0;

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// A decimal number and nothing else ("2", "1.25", "192.0"), read by hand: strtod would take
// "2x", "inf" or "0x2", and reads "1.5" as 1 where the host's locale writes "1,5".
std::optional<double> number(std::string_view text)
{
    text = trimmed(text);
    if (text.empty() || text.size() > 32)
        return std::nullopt;
    bool digit = false, point = false;
    double value = 0, place = 1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
            if (point)
                value += (c - '0') * (place /= 10);
            else
                value = value * 10 + (c - '0');
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit)
        return std::nullopt;
    return value;
}

void noteIgnored(ScaleChoice& choice, const char* name, std::string_view value)
{
    if (!choice.ignored.empty())
        choice.ignored += ", ";
    // A long value from a resource database is named by its start only.
    choice.ignored += std::string(name) + "=" + std::string(value.substr(0, 32));
}

// Takes the factor if it is one; a value that is set but is not a factor is noted as ignored.
bool take(ScaleChoice& choice, const char* name, std::string_view value, double divisor)
{
    std::optional<double> n = number(value);
    if (!n || *n / divisor < minFactor || *n / divisor > maxFactor) {
        noteIgnored(choice, name, value);
        return false;
    }
    choice.dpi = static_cast<int>(std::lround(*n / divisor * 96.0));
    choice.source = std::string(name) + "=" + std::string(trimmed(value));
    return true;
}

}  // namespace

std::optional<std::string> xftDpiIn(std::string_view resources)
{
    // One "name: value" per line; later lines win, as in the resource manager.
    std::optional<std::string> found;
    while (!resources.empty()) {
        std::size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        resources = end == std::string_view::npos ? std::string_view {} : resources.substr(end + 1);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view name = trimmed(line.substr(0, colon));
        if (name == "Xft.dpi")
            found = std::string(trimmed(line.substr(colon + 1)));
    }
    return found;
}

ScaleChoice chooseScale(const ScaleSources& s)
{
    ScaleChoice choice;
    if (s.zendrikScale && *s.zendrikScale && take(choice, "ZENDRIK_SCALE", s.zendrikScale, 1.0))
        return choice;
    if (std::optional<std::string> dpi = xftDpiIn(s.resources); dpi && take(choice, "Xft.dpi", *dpi, 96.0))
        return choice;
    if (s.gdkScale && *s.gdkScale && take(choice, "GDK_SCALE", s.gdkScale, 1.0))
        return choice;
    if (s.qtScaleFactor && *s.qtScaleFactor && take(choice, "QT_SCALE_FACTOR", s.qtScaleFactor, 1.0))
        return choice;
    return choice;
}

}  // namespace zendrik::window
