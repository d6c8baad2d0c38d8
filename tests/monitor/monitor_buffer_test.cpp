// The monitor view's buffer as plain logic: no window, no device context.
#include "monitor_layout.h"
#include "monitor_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 200);

void feed(CMonitorView& view, const std::string& bytes)
{
    for (char c : bytes)
        view.InsertChar(static_cast<BYTE>(c));
}

std::string line(const CMonitorView& view, int index) { return view.m_lineText[index]; }

void addControl(CMonitorView& view, BYTE ch, COLORREF colour)
{
    view.m_controlChars.Add(ch);
    view.m_controlColours.Add(colour);
}

struct TextCase {
    const char* name;
    bool hexMode;
    std::string bytes;
    std::vector<std::string> lines;  // expected lines from 0, the rest empty
    int currentLine;
    int column;
};

class MonitorText : public testing::TestWithParam<TextCase> {};

TEST_P(MonitorText, FillsLines)
{
    const TextCase& c = GetParam();
    CMonitorView view;
    view.m_hexMode = c.hexMode;
    feed(view, c.bytes);
    for (int i = 0; i < kMonitorLines; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(line(view, i), i < static_cast<int>(c.lines.size()) ? c.lines[i] : "");
    }
    EXPECT_EQ(view.m_currentLine, c.currentLine);
    EXPECT_EQ(view.m_column, c.column);
}

std::string hexGroups(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "41 ";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Buffer, MonitorText,
    testing::Values(
        TextCase{"SeventyNineFillALine", false, std::string(79, 'a'), {std::string(79, 'a')}, 0, 79},
        TextCase{"EightiethStartsTheNext", false, std::string(79, 'a') + "b", {std::string(79, 'a'), "b"}, 1, 1},
        TextCase{"LineFeedBreaksUnstored", false, "ab\ncd", {"ab", "cd"}, 1, 2},
        TextCase{"LineFeedAtColumnZero", false, "\n\nx", {"", "", "x"}, 2, 1},
        TextCase{"CarriageReturnDropped", false, "ab\rcd", {"abcd"}, 0, 4},
        TextCase{"HexGroup", true, "A", {"41 "}, 0, 3},
        TextCase{"HexLineFeedAndReturnNoBreak", true, "\n\rA", {"0A 0D 41 "}, 0, 9},
        TextCase{"HexSplitsTheTwentySeventhGroup", true, std::string(27, 'A'),
                 {hexGroups(26) + "4", "1 "}, 1, 2}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(MonitorBuffer, HexTextIsTwoUpperCaseDigits)
{
    CMonitorView view;
    const std::vector<std::pair<BYTE, const char*>> cases = {{0x0D, "0D"}, {0x3F, "3F"}, {0x00, "00"}, {0xFF, "FF"},
                                                             {0xA5, "A5"}};
    for (const auto& [byte, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_STREQ(view.HexText(byte), text);
    }
}

// Each line begins with its own colour switch so that the colour cells can be followed.
TEST(MonitorBuffer, TwentiethLineBreakDropsFourLines)
{
    CMonitorView view;
    for (int i = 0; i < 20; ++i)
        addControl(view, static_cast<BYTE>(0x80 + i), RGB(i, 0, 100));
    for (int i = 0; i < 20; ++i) {
        view.InsertChar(static_cast<BYTE>(0x80 + i));
        feed(view, "L" + std::to_string(i));
        if (i < 19)
            feed(view, "\n");
    }
    ASSERT_EQ(view.m_currentLine, 19);
    view.InsertChar('\n');
    EXPECT_EQ(view.m_currentLine, 16);
    EXPECT_EQ(view.m_column, 0);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(line(view, i), "L" + std::to_string(i + 4));
        EXPECT_EQ(view.m_lineColours[i][0], RGB(i + 4, 0, 100));
        EXPECT_EQ(view.m_lineColours[i][1], kMonitorNoColour);
    }
    // The new current line carries the colour in force; the rest is empty.
    EXPECT_EQ(view.m_lineColours[16][0], RGB(19, 0, 100));
    for (int i = 16; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(line(view, i), "");
        for (int column = i == 16 ? 1 : 0; column < kMonitorColumns; ++column)
            ASSERT_EQ(view.m_lineColours[i][column], kMonitorNoColour) << column;
    }
    feed(view, "next");
    EXPECT_EQ(line(view, 16), "next");
}

TEST(MonitorBuffer, ControlCharacterSwitchesColourAndCarriesOver)
{
    CMonitorView view;
    addControl(view, 0x07, kRed);
    addControl(view, 0x08, kBlue);
    feed(view, "a\x07" "b\n" "c\x08");
    EXPECT_EQ(line(view, 0), "ab");
    EXPECT_EQ(view.m_lineColours[0][0], kMonitorNoColour);
    EXPECT_EQ(view.m_lineColours[0][1], kRed);
    EXPECT_EQ(line(view, 1), "c");
    EXPECT_EQ(view.m_lineColours[1][0], kRed);   // carried over the line break
    EXPECT_EQ(view.m_lineColours[1][1], kBlue);  // at the insertion point, nothing shown
    EXPECT_EQ(view.m_currentColour, kBlue);
}

TEST(MonitorBuffer, HexModeStillSwitchesColourWithoutShowing)
{
    CMonitorView view;
    view.m_hexMode = TRUE;
    addControl(view, 0x07, kRed);
    feed(view, "A\x07" "B");
    EXPECT_EQ(line(view, 0), "41 42 ");
    EXPECT_EQ(view.m_lineColours[0][3], kRed);
}

TEST(MonitorBuffer, WithoutTableColourCodesAreCharacters)
{
    CMonitorView view;
    feed(view, "\x07" "a\x08" "b");
    EXPECT_EQ(line(view, 0), "\x07" "a\x08" "b");
    EXPECT_EQ(view.m_currentColour, 0u);
}

TEST(MonitorBuffer, FirstLineFollowsOnceTheVisibleLinesAreFull)
{
    CMonitorView view;
    view.m_visibleLines = 10;
    std::vector<int> firstLines;
    for (int i = 0; i < 20; ++i) {
        feed(view, "\n");
        firstLines.push_back(view.m_firstLine);
    }
    // Lines 1..9 fit; from line 10 on the first line moves, never beyond 20 - 10, and stays
    // there when the buffer drops four lines.
    const std::vector<int> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10};
    EXPECT_EQ(firstLines, expected);
    EXPECT_EQ(view.m_currentLine, 16);
}

TEST(MonitorBuffer, InsertStringGoesThroughInsertChar)
{
    CMonitorView view;
    addControl(view, 0x07, kRed);
    EXPECT_TRUE(view.InsertString("x\x07y"));
    EXPECT_EQ(line(view, 0), "xy");
    EXPECT_EQ(view.m_lineColours[0][1], kRed);
}

// ---- The view's arithmetic.

TEST(MonitorLayout, VisibleLinesAndColumnPage)
{
    struct Case {
        int extent, unit, lines, page;
    };
    const std::vector<Case> cases = {{170, 16, 9, 10}, {160, 16, 9, 10}, {15, 16, -1, 0}, {0, 16, -1, 0},
                                     {-20, 8, -3, -1}, {100, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extent << "/" << c.unit);
        EXPECT_EQ(zendrik::ui::monitorVisibleLines(c.extent, c.unit), c.lines);
        EXPECT_EQ(zendrik::ui::monitorColumnPage(c.extent, c.unit), c.page);
    }
}

struct ScrollCase {
    const char* name;
    bool vertical;
    int code, position, first, page, minimum, maximum;
    int expected;
    bool changed;
};

class MonitorScroll : public testing::TestWithParam<ScrollCase> {};

TEST_P(MonitorScroll, MovesTheFirstLineOrColumn)
{
    const ScrollCase& c = GetParam();
    const auto step = c.vertical
                          ? zendrik::ui::monitorLineScroll(c.code, c.position, c.first, c.page, c.maximum)
                          : zendrik::ui::monitorColumnScroll(c.code, c.position, c.first, c.page, c.minimum, c.maximum);
    EXPECT_EQ(step.first, c.expected);
    EXPECT_EQ(step.changed, c.changed);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, MonitorScroll,
    testing::Values(
        // vertical: page is the number of visible lines
        ScrollCase{"LineUp", true, 0, 0, 3, 10, 0, 19, 2, true},
        ScrollCase{"LineUpAtTop", true, 0, 0, 0, 10, 0, 19, 0, false},
        ScrollCase{"LineDown", true, 1, 0, 9, 10, 0, 19, 10, true},
        ScrollCase{"LineDownAtEnd", true, 1, 0, 10, 10, 0, 19, 10, false},
        ScrollCase{"PageUpStopsAtZero", true, 2, 0, 4, 10, 0, 19, 0, true},
        ScrollCase{"PageDownToLastPage", true, 3, 0, 0, 10, 0, 19, 10, true},
        ScrollCase{"PageDownWholePage", true, 3, 0, 0, 5, 0, 19, 5, true},
        ScrollCase{"PageDownAtEnd", true, 3, 0, 10, 10, 0, 19, 10, false},
        ScrollCase{"ThumbPosition", true, 4, 7, 0, 10, 0, 19, 7, true},
        ScrollCase{"ThumbTrack", true, 5, 3, 8, 10, 0, 19, 3, true},
        ScrollCase{"EndScrollIgnored", true, 8, 9, 2, 10, 0, 19, 2, false},
        ScrollCase{"TopIgnored", true, 6, 9, 2, 10, 0, 19, 2, false},
        ScrollCase{"NegativeVisibleNeverBelowZero", true, 3, 0, 0, -1, 0, 19, 0, true},
        // horizontal: page is the bar's page size
        ScrollCase{"LineLeft", false, 0, 0, 5, 30, 0, 79, 4, true},
        ScrollCase{"LineLeftAtMinimum", false, 0, 0, 0, 30, 0, 79, 0, false},
        ScrollCase{"LineRight", false, 1, 0, 48, 30, 0, 79, 49, true},
        ScrollCase{"LineRightAtEnd", false, 1, 0, 49, 30, 0, 79, 49, false},
        ScrollCase{"PageLeft", false, 2, 0, 40, 30, 0, 79, 10, true},
        ScrollCase{"PageLeftStopsAtZero", false, 2, 0, 20, 30, 0, 79, 0, true},
        ScrollCase{"PageRightToLastPage", false, 3, 0, 40, 30, 0, 79, 49, true},
        ScrollCase{"PageRightWholePage", false, 3, 0, 0, 30, 0, 79, 30, true},
        ScrollCase{"PageRightAtMaximum", false, 3, 0, 79, 30, 0, 79, 79, false},
        ScrollCase{"PageWiderThanRangeNeverBelowZero", false, 3, 0, 0, 100, 0, 79, 0, true},
        ScrollCase{"ColumnThumb", false, 5, 12, 0, 30, 0, 79, 12, true}),
    [](const testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

}  // namespace
