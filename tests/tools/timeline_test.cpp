// The port monitor's timeline as text: a time at the start of each line and at each change
// of direction or port, line ends kept on their line, the hexadecimal form with its ASCII
// column, and notes.
#include "timeline.h"

#include <gtest/gtest.h>

using namespace zendrik::portmon;

namespace {

Timestamp at(std::int64_t ms)
{
    return Timestamp { ms, 10 * 3600000 + ms };
}

TEST(Timeline, Timestamps)
{
    EXPECT_EQ(formatTimestamp({ 0, 0 }, TimeStyle::Relative), "    0.000");
    EXPECT_EQ(formatTimestamp({ 12345, 0 }, TimeStyle::Relative), "   12.345");
    EXPECT_EQ(formatTimestamp({ 123456789, 0 }, TimeStyle::Relative), "123456.789");
    EXPECT_EQ(formatTimestamp({ 0, 0 }, TimeStyle::Wall), "00:00:00.000");
    EXPECT_EQ(formatTimestamp({ 0, 23 * 3600000 + 59 * 60000 + 59 * 1000 + 999 }, TimeStyle::Wall),
              "23:59:59.999");
    EXPECT_EQ(formatTimestamp({ 0, 10 * 3600000 + 7 * 60000 + 3 * 1000 + 45 }, TimeStyle::Wall), "10:07:03.045");
}

TEST(Timeline, TextLines)
{
    Timeline timeline(TimeStyle::Relative, ByteStyle::Text);
    std::string text;
    text += timeline.traffic(at(0), "COM1", Direction::Sent, "*ID");
    text += timeline.traffic(at(1), "COM1", Direction::Sent, "N?\n\r");  // same line: no new time
    text += timeline.traffic(at(2), "COM1", Direction::Sent, "\n");       // a line end ends a line
    text += timeline.traffic(at(5), "COM1", Direction::Received, "VD-1\r\nA\\");
    text += timeline.traffic(at(6), "COM3", Direction::Received, std::string("\x01\xff\t", 3));
    text += timeline.note(at(7), "COM3", "device removed");
    text += timeline.traffic(at(8), "COM3", Direction::Received, "x");
    text += timeline.finish();
    text += timeline.finish();  // nothing left open
    EXPECT_EQ(text, "    0.000 COM1 > *IDN?\\n\\r\n"
                    "    0.002 COM1 > \\n\n"
                    "    0.005 COM1 < VD-1\\r\\n\n"
                    "    0.005 COM1 < A\\\\\n"
                    "    0.006 COM3 < \\x01\\xFF\\t\n"
                    "    0.007 COM3 ! device removed\n"
                    "    0.008 COM3 < x\n");
}

TEST(Timeline, LongTextBreaksWithANewTime)
{
    Timeline timeline(TimeStyle::Wall, ByteStyle::Text);
    std::string text = timeline.traffic(at(1), "COM2", Direction::Received,
                                        std::string(Timeline::kTextBytesPerLine + 1, 'a'));
    text += timeline.finish();
    EXPECT_EQ(text, "10:00:00.001 COM2 < " + std::string(Timeline::kTextBytesPerLine, 'a') + "\n"
                  + "10:00:00.001 COM2 < a\n");
}

TEST(Timeline, HexLinesWithAnAsciiColumn)
{
    Timeline timeline(TimeStyle::Relative, ByteStyle::Hex);
    std::string text = timeline.traffic(at(0), "COM1", Direction::Sent, "*IDN?\n\r");
    text += timeline.traffic(at(3), "COM1", Direction::Received, std::string("0123456789abcdef\x7f", 17));
    EXPECT_EQ(text, "    0.000 COM1 > 2A 49 44 4E 3F 0A 0D                            |*IDN?..|\n"
                    "    0.003 COM1 < 30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66 |0123456789abcdef|\n"
                    "    0.003 COM1 < 7F                                              |.|\n");
    EXPECT_EQ(timeline.finish(), "") << "hexadecimal lines are always whole";
}

}  // namespace
