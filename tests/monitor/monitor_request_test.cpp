// The ports that ZENDRIK_MONITOR asks a monitor for.
#include "monitor_request.h"

#include <gtest/gtest.h>

namespace {

TEST(MonitorRequest, ValuesAndThePortsTheyName)
{
    struct Row {
        const char* value;
        const char* ports;  // COM4..COM1, as std::bitset prints them
        bool ignored;
    };
    const Row rows[] = {
        { "", "0000", false },
        { "0", "0000", false },
        { "1", "1111", false },
        { " 1 ", "1111", false },
        { "COM1", "0001", false },
        { "com1,COM3", "0101", false },
        { " Com4 , cOm2 ,", "1010", false },
        { "COM5", "0000", true },
        { "COM1,ttyUSB0", "0001", true },
        { "2", "0000", true },
        { "COM10", "0000", true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        const auto request = zendrik::ui::parseMonitorRequest(row.value);
        EXPECT_EQ(request.ports.to_string(), row.ports);
        EXPECT_EQ(request.ignoredSomething, row.ignored);
    }
}

}  // namespace
