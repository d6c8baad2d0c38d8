// The trace of this process written to a file for the life of the object (switched off when it
// goes, so a failing test never leaves it on for the next), read back line by line without the
// "zendrik[pid] hh:mm:ss.mmm " head, so a test can check what it says. Header only; needs zbase.
#pragma once

#include "platform/base/trace.h"
#include "test_support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testsupport {

class TraceCapture {
public:
    explicit TraceCapture(zendrik::base::TraceLevel level = zendrik::base::kTraceEvents)
    {
        EXPECT_TRUE(setLevel(level));
    }
    ~TraceCapture() { zendrik::base::setTraceTarget("", zendrik::base::kTraceOff); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // Goes on into the same file at another level; kTraceOff stops the trace.
    bool setLevel(zendrik::base::TraceLevel level) { return zendrik::base::setTraceTarget(m_file, level); }
    const std::string& path() const { return m_file; }

    std::vector<std::string> lines() const
    {
        std::ifstream in(m_file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(line.find(' ', line.find(' ') + 1) + 1));
        return lines;
    }

private:
    TempDir m_folder;
    std::string m_file = m_folder.file("trace.log");
};

}  // namespace testsupport
