// Where the port monitor's timeline goes: standard output, the log file and the session
// record. Every piece is written with write(2) as it comes, so a killed monitor loses nothing
// that it had seen.
#pragma once

#include "session_record.h"
#include "timeline.h"

#include <chrono>
#include <string>
#include <string_view>

namespace zendrik::portmon {

class SessionOutput {
public:
    SessionOutput(TimeStyle time, ByteStyle bytes);
    ~SessionOutput();
    SessionOutput(const SessionOutput&) = delete;
    SessionOutput& operator=(const SessionOutput&) = delete;

    // Appends to `path`, after a line that says when and what is monitored. false and a
    // message in `error` when it cannot be opened.
    bool openLog(const std::string& path, const std::string& ports, std::string& error);
    // Writes the session of `port` to `path` (replacing the file) in the record format.
    bool openRecord(const std::string& path, const std::string& port, std::string& error);

    void traffic(std::string_view port, Direction direction, std::string_view bytes);
    void note(std::string_view port, std::string_view text);
    // Ends the last line.
    void finish();

    // A write to the log or record failed (the disk is full): said once on standard error.
    bool failed() const { return m_failed; }

private:
    Timestamp now() const;
    void emit(const std::string& text);
    bool writeTo(int fd, std::string_view text);

    Timeline m_timeline;
    std::chrono::steady_clock::time_point m_start;
    int m_log = -1;
    int m_record = -1;
    bool m_failed = false;
};

// "2026-12-16 10:17:03", local time, for the headers.
std::string localDateTime();

}  // namespace zendrik::portmon
