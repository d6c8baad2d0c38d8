// The trace of this process written to a file for the life of the object, read back line by
// line without the "zendrik[pid] hh:mm:ss.mmm " head, so a test can check what it says.
#pragma once

#include "platform/base.h"
#include "test_support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class TraceCapture {
public:
    TraceCapture() { EXPECT_TRUE(zendrik::base::testing::traceTo(m_file, zendrik::base::kTraceEvents)); }
    ~TraceCapture() { zendrik::base::testing::traceTo("", zendrik::base::kTraceOff); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> lines() const
    {
        std::ifstream in(m_file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(line.find(' ', line.find(' ') + 1) + 1));
        return lines;
    }

private:
    testsupport::TempDir m_folder;
    std::string m_file = m_folder.file("trace.log");
};
