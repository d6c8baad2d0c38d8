// The session record: what `zendrik-portmon --record` writes and `zendrik-vdevice --replay`
// plays. A text file that a person can read and edit; the format is described in
// tools/portmon/README.md. Pure: text in, text out, no files, no clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendrik::tools {

// '>' bytes the host sent to the device (requests), '<' bytes the device sent back.
enum class Flow { ToDevice, FromDevice };

// One element of a request pattern.
struct PatternItem {
    enum class Kind {
        Byte,     // exactly `byte`
        AnyByte,  // any one byte ('?')
        AnyRun,   // the shortest run of bytes after which the rest matches ('*')
    };
    Kind kind = Kind::Byte;
    unsigned char byte = 0;
    bool operator==(const PatternItem&) const = default;
};

struct RecordStep {
    std::int64_t timeMs = 0;  // since the start of the session
    Flow flow = Flow::ToDevice;
    std::string bytes;                 // the exact bytes; for a pattern, its literal bytes only
    std::vector<PatternItem> pattern;  // requests: what is matched (exact bytes as Byte items)
    std::string source;                // the data as written in the file, for reports
    int line = 0;                      // line number in the file
};

inline constexpr std::string_view kRecordHeader = "zendrik-record 1";

// The steps of a record, or nullopt with "line N: what is wrong" in `error`.
std::optional<std::vector<RecordStep>> parseRecord(std::string_view text, std::string& error);

// The bytes as a quoted string of the format: printable ASCII as it is, `\"`, `\\`, `\r`,
// `\n`, `\t`, `\0` and `\xHH` for the rest. Also how reports show bytes.
std::string quoteBytes(std::string_view bytes);

// One event line, LF-terminated: "12.345 > "*IDN?\n\r"".
std::string formatRecordLine(std::int64_t timeMs, Flow flow, std::string_view bytes);

}  // namespace zendrik::tools
