/*
 * Turns chunks of port traffic into timestamped lines, returned as pieces of text to append to
 * what earlier calls returned. In text form a line may stay open between calls; the open flag,
 * port, direction and byte count describe it, and whatever starts another line first goes through
 * finish(), which supplies the missing LF. Notes and hexadecimal lines are whole and leave nothing
 * open. The pieces must therefore be written in call order, with a last finish() at the end.
 */
#include "timeline.h"

namespace zendrik::portmon {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Pads but never cuts: 7 at width 3 gives "007", while 123456 at width 5 keeps its six digits.
// Callers pass values of zero or more, since the fill would land before a minus sign.
std::string padded(std::int64_t value, std::size_t width, char fill = '0')
{
    std::string text = std::to_string(value);
    if (text.size() < width)
        text.insert(0, width - text.size(), fill);
    return text;
}

char markerOf(Direction direction)
{
    return direction == Direction::Sent ? '>' : '<';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool isPrintable(unsigned char byte)
{
    return byte >= 0x20 && byte < 0x7F;
}

void appendEscaped(std::string& text, char c)
{
    // Unsigned, so that the shift below gives an index of 0 to 15 for bytes from 0x80 up as well.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
    case '\r': text += "\\r"; return;
    case '\n': text += "\\n"; return;
    case '\t': text += "\\t"; return;
    // Doubled, so a backslash followed by "n" in the traffic reads differently from an escaped LF.
    case '\\': text += "\\\\"; return;
    default:
        if (isPrintable(byte)) {
            text += c;
        } else {
            text += "\\x";
            text += kHexDigits[byte >> 4];
            text += kHexDigits[byte & 15];
        }
    }
}

}  // namespace

std::string formatTimestamp(const Timestamp& time, TimeStyle style)
{
    if (style == TimeStyle::Relative) {
        const std::int64_t ms = time.sinceStartMs < 0 ? 0 : time.sinceStartMs;
        return padded(ms / 1000, 5, ' ') + "." + padded(ms % 1000, 3);
    }
    // The second modulo brings negative times into the day: -1 becomes 86399999, shown as
    // 23:59:59.999, and 86400000 wraps to 00:00:00.000.
    const std::int64_t ms = ((time.wallOfDayMs % 86400000) + 86400000) % 86400000;
    return padded(ms / 3600000, 2) + ":" + padded(ms / 60000 % 60, 2) + ":" + padded(ms / 1000 % 60, 2) + "."
        + padded(ms % 1000, 3);
}

std::string Timeline::linePrefix(const Timestamp& time, std::string_view port, char marker) const
{
    return formatTimestamp(time, m_timeStyle) + " " + std::string(port) + " " + marker + " ";
}

std::string Timeline::traffic(const Timestamp& time, std::string_view port, Direction direction,
                              std::string_view bytes)
{
    if (bytes.empty())
        return {};
    if (m_byteStyle == ByteStyle::Hex)
        return finish() + hexLines(time, port, direction, bytes);

    std::string text;
    if (m_lineOpen && (port != m_port || direction != m_direction))
        text += finish();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Tested before a byte is added, so a line of exactly 64 bytes stays open until the next
        // byte comes. The count is of traffic bytes, not of the longer escapes.
        if (m_lineOpen && m_lineBytes >= kTextBytesPerLine)
            text += finish();
        if (!m_lineOpen) {
            text += linePrefix(time, port, markerOf(direction));
            m_lineOpen = true;
            m_port = std::string(port);
            m_direction = direction;
        }
        appendEscaped(text, c);
        ++m_lineBytes;
        // A run of CR and LF ends the line, so a reader of lines sees it at once.
        if (isLineEnd(c) && (i + 1 == bytes.size() || !isLineEnd(bytes[i + 1])))
            text += finish();
    }
    return text;
}

std::string Timeline::hexLines(const Timestamp& time, std::string_view port, Direction direction,
                               std::string_view bytes) const
{
    std::string text;
    for (std::size_t start = 0; start < bytes.size(); start += kHexBytesPerLine) {
        const std::string_view chunk = bytes.substr(start, kHexBytesPerLine);
        text += linePrefix(time, port, markerOf(direction));
        std::string ascii;
        for (std::size_t i = 0; i < kHexBytesPerLine; ++i) {
            if (i < chunk.size()) {
                const auto byte = static_cast<unsigned char>(chunk[i]);
                text += kHexDigits[byte >> 4];
                text += kHexDigits[byte & 15];
                text += ' ';
                ascii += isPrintable(byte) ? static_cast<char>(byte) : '.';
            } else {
                // Three blanks stand in for each absent byte, which keeps the ASCII column in
                // place on a short last line.
                text += "   ";
            }
        }
        text += "|" + ascii + "|\n";
    }
    return text;
}

std::string Timeline::note(const Timestamp& time, std::string_view port, std::string_view text)
{
    return finish() + linePrefix(time, port, '!') + std::string(text) + "\n";
}

std::string Timeline::finish()
{
    // Callers need not check for an open line first; this keeps them from adding blank lines.
    if (!m_lineOpen)
        return {};
    m_lineOpen = false;
    m_lineBytes = 0;
    return "\n";
}

}  // namespace zendrik::portmon
