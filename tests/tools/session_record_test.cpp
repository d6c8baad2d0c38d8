// The session record's text format: what the writer makes reads back byte for byte, hand
// edits with patterns and comments are understood, and each mistake is named with its line.
#include "session_record.h"

#include <gtest/gtest.h>

using namespace zendrik::tools;

namespace {

std::vector<RecordStep> parsed(const std::string& text)
{
    std::string error;
    auto steps = parseRecord(text, error);
    EXPECT_TRUE(steps) << error;
    return steps.value_or(std::vector<RecordStep> {});
}

TEST(SessionRecord, WrittenLinesReadBackByteForByte)
{
    std::string every;
    for (int b = 0; b < 256; ++b)
        every.push_back(static_cast<char>(b));
    const struct {
        std::int64_t ms;
        Flow flow;
        std::string bytes;
        const char* line;
    } rows[] = {
        { 0, Flow::ToDevice, "*IDN?\n\r", "0.000 > \"*IDN?\\n\\r\"\n" },
        { 12345, Flow::FromDevice, std::string("say \"hi\" \\ \t\0\x1b\xff", 15), "12.345 < \"say \\\"hi\\\" \\\\ \\t\\0\\x1B\\xFF\"\n" },
        { 3600007, Flow::ToDevice, "?*~#", "3600.007 > \"?*~#\"\n" },
        { 3600010, Flow::FromDevice, every, nullptr },
    };
    std::string file = std::string(kRecordHeader) + "\n";
    for (const auto& row : rows) {
        const std::string line = formatRecordLine(row.ms, row.flow, row.bytes);
        if (row.line) {
            EXPECT_EQ(line, row.line);
        }
        file += line;
    }
    const auto steps = parsed(file);
    ASSERT_EQ(steps.size(), std::size(rows));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].timeMs, rows[i].ms);
        EXPECT_EQ(steps[i].flow, rows[i].flow);
        EXPECT_EQ(steps[i].bytes, rows[i].bytes);
        EXPECT_EQ(steps[i].line, static_cast<int>(i) + 2);
    }
    // A request is an exact pattern: every byte literal, '?' and '*' included.
    ASSERT_EQ(steps[2].pattern.size(), 4u);
    for (const auto& item : steps[2].pattern)
        EXPECT_EQ(item.kind, PatternItem::Kind::Byte);
    EXPECT_TRUE(steps[1].pattern.empty());
}

TEST(SessionRecord, HandEditedFile)
{
    const auto steps = parsed("# made by hand\r\n"
                              "\n"
                              "   zendrik-record 1   \r\n"
                              "0 > \"MEAS\" ~\"\\?*\" \"\\r\"   # any line that starts with MEAS?\r\n"
                              "0.5\t<\t\"+5.0000\\r\\n\"\n"
                              "1.25 > ~\"V?\\*\"\n");
    ASSERT_EQ(steps.size(), 3u);
    using K = PatternItem::Kind;
    const std::vector<PatternItem> meas = { { K::Byte, 'M' }, { K::Byte, 'E' }, { K::Byte, 'A' }, { K::Byte, 'S' },
                                            { K::Byte, '?' }, { K::AnyRun, 0 },  { K::Byte, '\r' } };
    EXPECT_EQ(steps[0].pattern, meas);
    EXPECT_EQ(steps[0].source, "\"MEAS\" ~\"\\?*\" \"\\r\"");
    EXPECT_EQ(steps[0].line, 4);
    EXPECT_EQ(steps[1].timeMs, 500);
    EXPECT_EQ(steps[1].bytes, "+5.0000\r\n");
    const std::vector<PatternItem> volt = { { K::Byte, 'V' }, { K::AnyByte, 0 }, { K::Byte, '*' } };
    EXPECT_EQ(steps[2].pattern, volt);
    EXPECT_EQ(steps[2].timeMs, 1250);
    EXPECT_TRUE(parsed("zendrik-record 1\n# nothing recorded\n").empty());
}

TEST(SessionRecord, MistakesAreNamedWithTheirLine)
{
    const std::string header = "zendrik-record 1\n";
    const struct {
        std::string text;
        const char* error;
    } rows[] = {
        { "", "not a session record" },
        { "0 > \"A\"\n", "line 1: a record starts with \"zendrik-record 1\"" },
        { "zendrik-record 2\n", "line 1: a record starts with" },
        { header + "> \"A\"\n", "line 2: a line starts with its time" },
        { header + "1.2345 > \"A\"\n", "line 2: the time has more than three decimals" },
        { header + "1. > \"A\"\n", "line 2: a decimal point needs digits" },
        { header + "99999999999 > \"A\"\n", "line 2: the time is too large" },
        { header + "1>\"A\"\n", "line 2: the time is followed by a blank" },
        { header + "1 = \"A\"\n", "line 2: the direction is > (to the device) or <" },
        { header + "1 > A\n", "line 2: the bytes are written as \"quoted text\"" },
        { header + "1 > \"A\n", "line 2: a quoted string is not closed" },
        { header + "1 > \"A\\\"\n", "line 2: a quoted string is not closed" },
        { header + "1 > \"\\q\"\n", "line 2: unknown escape \\q" },
        { header + "1 > \"\\x4\"\n", "line 2: \\x needs two hexadecimal digits" },
        { header + "1 > \"\\xZZ\"\n", "line 2: \\x needs two hexadecimal digits" },
        { header + "1 > \"a\tb\"\n", "line 2: a control character in a quoted string" },
        { header + "1 > \"\"\n", "line 2: a line needs at least one byte" },
        { header + "1 >\n", "line 2: a line needs at least one byte" },
        { header + "1 > \"A\"\"B\"\n", "line 2: a blank goes between two quoted strings" },
        { header + "1 < ~\"A\"\n", "line 2: only requests (>) may be patterns" },
        { header + "1 > ~\"A*\"\n", "line 2: a pattern cannot end in *" },
        { header + "2 > \"A\"\n1 < \"B\"\n", "line 3: the time goes back" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::string error;
        EXPECT_FALSE(parseRecord(row.text, error));
        EXPECT_EQ(error.rfind(row.error, 0), 0u) << error;
    }
}

}  // namespace
