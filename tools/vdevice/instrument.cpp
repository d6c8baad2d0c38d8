#include "instrument.h"

#include "platform/base.h"

#include <array>
#include <charconv>

namespace zendrik::vdevice {

namespace {

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

void LineSplitter::feed(std::string_view bytes, const Handler& handler)
{
    for (char c : bytes) {
        if (isLineEnd(c)) {
            if (c == m_pendingPartner) {
                m_pendingPartner = 0;  // second half of CR LF or LF CR
                continue;
            }
            handler(m_line, m_overlong ? Length::Overlong : Length::Whole);
            m_line.clear();
            m_overlong = false;
            m_pendingPartner = c == '\r' ? '\n' : '\r';
            continue;
        }
        m_pendingPartner = 0;
        if (m_line.size() < kMaxLine)
            m_line.push_back(c);
        else
            m_overlong = true;
    }
}

std::optional<std::string> Instrument::answer(std::string_view line, LineSplitter::Length length)
{
    if (length == LineSplitter::Length::Overlong)
        return std::string(kLineTooLong);
    const std::string_view command = trimmed(line);
    if (command.empty())
        return std::nullopt;
    if (zendrik::base::equalsIgnoringAsciiCase(command, "*IDN?"))
        return std::string(kIdentity);
    if (zendrik::base::equalsIgnoringAsciiCase(command, "MEAS?"))
        return nextReading();
    return std::string(kUnknownCommand);
}

std::string Instrument::nextReading()
{
    constexpr std::uint32_t kSteps = 200;
    const std::uint32_t phase = m_readings++ % (2 * kSteps);
    const std::uint32_t step = phase < kSteps ? phase : 2 * kSteps - phase;
    const std::uint32_t tenthsOfMillivolt = 49000 + 7 * step;

    std::array<char, 16> digits {};
    auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), tenthsOfMillivolt);
    (void)error;  // a five-digit number always fits
    std::string text(digits.data(), end);
    return "+" + text.substr(0, 1) + "." + text.substr(1);
}

}  // namespace zendrik::vdevice
