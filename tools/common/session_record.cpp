/*
 * Reads and writes the text form of a session. For reading, parseRecord cuts the text into lines
 * and hands the event lines to parseEvent, whose helpers take characters off the front of a shared
 * view and fill one RecordStep; whichever finds a mistake words it, and parseRecord puts the line
 * number in front. For writing, formatRecordLine joins time, direction and the output of
 * quoteBytes, whose escapes are ones that parseQuoted understands.
 */
#include "session_record.h"

#include <charconv>

namespace zendrik::tools {

namespace {

// Ten digits of seconds are over three centuries: enough for any session, and no overflow.
constexpr std::size_t kMaxSecondDigits = 10;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void skipBlanks(std::string_view& rest)
{
    while (!rest.empty() && isBlank(rest.front()))
        rest.remove_prefix(1);
}

// "12", "12.3", "12.345": seconds with at most millisecond digits.
bool parseTime(std::string_view& rest, std::int64_t& ms, std::string& error)
{
    std::size_t digits = 0;
    while (digits < rest.size() && isDigit(rest[digits]))
        ++digits;
    if (digits == 0) {
        error = "a line starts with its time in seconds, such as 0.250";
        return false;
    }
    if (digits > kMaxSecondDigits) {
        error = "the time is too large";
        return false;
    }
    std::int64_t seconds = 0;
    // One to ten digits fit in 64 bits, so the conversion cannot fail and its result goes
    // unchecked. The same limit keeps seconds * 1000 in range.
    std::from_chars(rest.data(), rest.data() + digits, seconds);
    rest.remove_prefix(digits);
    std::int64_t fraction = 0;
    if (!rest.empty() && rest.front() == '.') {
        rest.remove_prefix(1);
        int places = 0;
        while (!rest.empty() && isDigit(rest.front())) {
            if (++places > 3) {
                error = "the time has more than three decimals (milliseconds)";
                return false;
            }
            fraction = fraction * 10 + (rest.front() - '0');
            rest.remove_prefix(1);
        }
        if (places == 0) {
            error = "a decimal point needs digits after it";
            return false;
        }
        // Scales the decimals to milliseconds: "12.3" leaves fraction 3 after one place, two
        // rounds make it 300, and the time becomes 12300 ms. Without this, "12.3" would read as
        // 12.003.
        for (; places < 3; ++places)
            fraction *= 10;
    }
    ms = seconds * 1000 + fraction;
    return true;
}

// One quoted string after its opening quote; `pattern` makes '?' and '*' wildcards.
bool parseQuoted(std::string_view& rest, bool pattern, RecordStep& step, std::string& error)
{
    // Adds to what earlier strings of the same line put into step, so "AB" "CD" gives the four
    // bytes ABCD. Literal bytes go into both bytes and pattern, wildcards into pattern alone.
    for (;;) {
        if (rest.empty()) {
            error = "a quoted string is not closed";
            return false;
        }
        const char c = rest.front();
        rest.remove_prefix(1);
        if (c == '"')
            return true;
        // Looked at before escapes are decoded: a bare ? is a wildcard here, while \? begins with
        // a backslash, passes by and ends up as a literal byte.
        if (pattern && (c == '?' || c == '*')) {
            step.pattern.push_back({ c == '?' ? PatternItem::Kind::AnyByte : PatternItem::Kind::AnyRun, 0 });
            continue;
        }
        // Unsigned, so that bytes from 0x80 up are not negative and pass the control character
        // test below; UTF-8 text may stand in a string unescaped.
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            if (rest.empty()) {
                error = "a quoted string is not closed";
                return false;
            }
            const char e = rest.front();
            rest.remove_prefix(1);
            switch (e) {
            case '\\': case '"': case '?': case '*': byte = static_cast<unsigned char>(e); break;
            case 'r': byte = '\r'; break;
            case 'n': byte = '\n'; break;
            case 't': byte = '\t'; break;
            case '0': byte = 0; break;
            case 'x': {
                // With fewer than two characters left both digits become -1 and fail the test
                // below, without reading past the end. \x4F gives 4 * 16 + 15 = 79.
                const int high = rest.size() >= 2 ? hexValue(rest[0]) : -1;
                const int low = rest.size() >= 2 ? hexValue(rest[1]) : -1;
                if (high < 0 || low < 0) {
                    error = "\\x needs two hexadecimal digits";
                    return false;
                }
                byte = static_cast<unsigned char>(high * 16 + low);
                rest.remove_prefix(2);
                break;
            }
            default:
                error = std::string("unknown escape \\") + e;
                return false;
            }
        } else if (byte < 0x20 || byte == 0x7F) {
            error = "a control character in a quoted string (write it as an escape, such as \\r)";
            return false;
        }
        step.bytes.push_back(static_cast<char>(byte));
        step.pattern.push_back({ PatternItem::Kind::Byte, byte });
    }
}

// Takes a line already trimmed of blanks and its CR. The view is a copy, so the caller's line
// stays whole while this one shrinks from the front. On failure step may be half filled, and
// parseRecord drops it.
bool parseEvent(std::string_view rest, RecordStep& step, std::string& error)
{
    if (!parseTime(rest, step.timeMs, error))
        return false;
    if (rest.empty() || !isBlank(rest.front())) {
        error = "the time is followed by a blank and > or <";
        return false;
    }
    skipBlanks(rest);
    if (rest.empty() || (rest.front() != '>' && rest.front() != '<')) {
        error = "the direction is > (to the device) or < (from the device)";
        return false;
    }
    step.flow = rest.front() == '>' ? Flow::ToDevice : Flow::FromDevice;
    rest.remove_prefix(1);
    skipBlanks(rest);
    const std::string_view data = rest;
    bool anyData = false;
    bool isPattern = false;
    // A # counts as a comment here because it stands between strings; one inside quotes has been
    // consumed by parseQuoted.
    while (!rest.empty() && rest.front() != '#') {
        bool pattern = false;
        if (rest.front() == '~') {
            if (step.flow == Flow::FromDevice) {
                error = "only requests (>) may be patterns";
                return false;
            }
            pattern = isPattern = true;
            rest.remove_prefix(1);
        }
        if (rest.empty() || rest.front() != '"') {
            error = "the bytes are written as \"quoted text\" (or ~\"pattern\" for a request)";
            return false;
        }
        rest.remove_prefix(1);
        if (!parseQuoted(rest, pattern, step, error))
            return false;
        anyData = true;
        if (!rest.empty() && !isBlank(rest.front()) && rest.front() != '#') {
            error = "a blank goes between two quoted strings";
            return false;
        }
        skipBlanks(rest);
    }
    // Tests pattern rather than bytes, since ~"?" is a valid request with no literal byte. An
    // empty "" sets anyData but adds no item, so it is refused here too.
    if (!anyData || step.pattern.empty()) {
        error = "a line needs at least one byte";
        return false;
    }
    // Both views end at the same place, so the difference in size is what the loop consumed. For
    // "A" "B" # note this leaves "A" "B" once the trailing blank is gone.
    std::string_view source = data.substr(0, data.size() - rest.size());
    while (!source.empty() && isBlank(source.back()))
        source.remove_suffix(1);
    step.source = std::string(source);
    // Checks the last item of the whole line, not of one string: ~"A*" "B" is accepted, because
    // the byte B ends the request.
    if (isPattern && step.pattern.back().kind == PatternItem::Kind::AnyRun) {
        error = "a pattern cannot end in *: nothing would tell where the request ends";
        return false;
    }
    // parseQuoted fills pattern for replies as well, and the emptiness test above relies on that,
    // so it is cleared no earlier than here.
    if (step.flow == Flow::FromDevice)
        step.pattern.clear();
    return true;
}

}  // namespace

std::optional<std::vector<RecordStep>> parseRecord(std::string_view text, std::string& error)
{
    std::vector<RecordStep> steps;
    bool headerSeen = false;
    int number = 0;
    while (!text.empty() || number == 0) {
        ++number;
        const std::size_t end = text.find('\n');
        // When no newline is left, end is npos and substr takes all that remains, so the last line
        // needs no LF.
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        skipBlanks(line);
        while (!line.empty() && isBlank(line.back()))
            line.remove_suffix(1);
        // Skipped lines have already been counted, so reported numbers match the file. Blank lines
        // and comments may also come before the header.
        if (line.empty() || line.front() == '#')
            continue;
        if (!headerSeen) {
            if (line != kRecordHeader) {
                error = "line " + std::to_string(number) + ": a record starts with \"" + std::string(kRecordHeader)
                    + "\"";
                return std::nullopt;
            }
            headerSeen = true;
            continue;
        }
        RecordStep step;
        step.line = number;
        if (!parseEvent(line, step, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return std::nullopt;
        }
        // Equal times are allowed; steps within one millisecond keep their order in the file.
        if (!steps.empty() && step.timeMs < steps.back().timeMs) {
            error = "line " + std::to_string(number) + ": the time goes back";
            return std::nullopt;
        }
        steps.push_back(std::move(step));
    }
    if (!headerSeen) {
        error = "not a session record: \"" + std::string(kRecordHeader) + "\" is missing";
        return std::nullopt;
    }
    // A header without events gives an empty vector, which is a valid record and differs from
    // nullopt.
    return steps;
}

// The result reads back unambiguously, because \0 takes no further digits and \x takes exactly
// two: a zero byte followed by '1' becomes \01 and parses as those two bytes. ? and * are left
// bare, so the text stands for exact bytes only without a ~ before it.
std::string quoteBytes(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        case '\r': text += "\\r"; break;
        case '\n': text += "\\n"; break;
        case '\t': text += "\\t"; break;
        case '\0': text += "\\0"; break;
        default:
            if (byte >= 0x20 && byte < 0x7F) {
                text += c;
            } else {
                text += "\\x";
                // The high half of the byte comes first: 0xB5 gives digits 11 and 5, written \xB5.
                text += kDigits[byte >> 4];
                text += kDigits[byte & 15];
            }
        }
    }
    text += '"';
    return text;
}

// bytes must hold at least one byte if the line is to be read back, since parseEvent refuses a
// line with none.
std::string formatRecordLine(std::int64_t timeMs, Flow flow, std::string_view bytes)
{
    // A negative time would put a minus sign into the milliseconds, and parseTime accepts no sign.
    if (timeMs < 0)
        timeMs = 0;
    std::string millis = std::to_string(timeMs % 1000);
    // Pads to three digits: 12045 ms leaves "45", one zero goes in front, and the line starts with
    // 12.045.
    millis.insert(0, 3 - millis.size(), '0');
    return std::to_string(timeMs / 1000) + "." + millis + (flow == Flow::ToDevice ? " > " : " < ")
        + quoteBytes(bytes) + "\n";
}

}  // namespace zendrik::tools
