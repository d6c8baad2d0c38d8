// The port monitor's timeline: the traffic of one or more ports as text lines, each starting
// with its time, the port and the direction, for the terminal and the log. Pure: the caller
// passes the times in and writes the text out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zendrik::portmon {

enum class Direction { Sent, Received };
enum class TimeStyle { Wall, Relative };
enum class ByteStyle { Text, Hex };

struct Timestamp {
    std::int64_t sinceStartMs = 0;  // for TimeStyle::Relative
    std::int64_t wallOfDayMs = 0;   // local time since midnight, for TimeStyle::Wall
};

// "10:17:03.125" or "   12.345".
std::string formatTimestamp(const Timestamp& time, TimeStyle style);

class Timeline {
public:
    // Text lines break after this many bytes even without a line end.
    static constexpr std::size_t kTextBytesPerLine = 64;
    static constexpr std::size_t kHexBytesPerLine = 16;

    Timeline(TimeStyle time, ByteStyle bytes) : m_timeStyle(time), m_byteStyle(bytes) {}

    // The text to add for bytes that moved on `port`. In text form a line goes on while the
    // port and direction stay, until a run of CR and LF within one call, or the width; a new
    // line starts with the time of its first byte. In hexadecimal form every call makes whole
    // lines of at most 16 bytes with an ASCII column.
    std::string traffic(const Timestamp& time, std::string_view port, Direction direction, std::string_view bytes);

    // A line of its own for an event of a port ("device removed"), marked with '!'.
    std::string note(const Timestamp& time, std::string_view port, std::string_view text);

    // Ends a line left open, so the text ends with LF.
    std::string finish();

private:
    std::string linePrefix(const Timestamp& time, std::string_view port, char marker) const;
    std::string hexLines(const Timestamp& time, std::string_view port, Direction direction, std::string_view bytes) const;

    TimeStyle m_timeStyle;
    ByteStyle m_byteStyle;
    bool m_lineOpen = false;
    std::string m_port;
    Direction m_direction = Direction::Sent;
    std::size_t m_lineBytes = 0;
};

}  // namespace zendrik::portmon
