// Drawing one buffer line, checked on a device context that records its calls.
#include "monitor_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr int kCharWidth = 8;
constexpr int kLineHeight = 16;

struct Cell {
    int column;
    COLORREF colour;
};

struct DrawCase {
    const char* name;
    std::string text;
    std::vector<Cell> cells;
    int firstColumn;
    int row;
    // The calls as "colour RRGGBB" for a text colour and "x,y:text" for a run.
    std::vector<std::string> calls;
};

std::string describe(const CRecordingDC::Call& call)
{
    char buffer[64];
    if (call.kind == CRecordingDC::Kind::TextColour) {
        std::snprintf(buffer, sizeof buffer, "colour %06X", static_cast<unsigned>(call.colour));
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%d,%d:", call.x, call.y);
    return buffer + call.text;
}

class MonitorDrawLine : public testing::TestWithParam<DrawCase> {};

TEST_P(MonitorDrawLine, DrawsColourRuns)
{
    const DrawCase& c = GetParam();
    CMonitorView view;
    for (const Cell& cell : c.cells)
        view.m_lineColours[3][cell.column] = cell.colour;
    view.m_firstColumn = c.firstColumn;
    CRecordingDC dc;
    dc.fixedCharWidth = kCharWidth;
    dc.fixedCharHeight = kLineHeight;

    view.DrawLine(&dc, CString(c.text.c_str()), c.row, 3);

    std::vector<std::string> calls;
    for (const auto& call : dc.calls)
        calls.push_back(describe(call));
    EXPECT_EQ(calls, c.calls);
}

// Colours are 0x00BBGGRR: red 200 is C8, green 160 is A000.
INSTANTIATE_TEST_SUITE_P(
    Runs, MonitorDrawLine,
    testing::Values(
        DrawCase{"SeveralChangesFromColumnZero", "abcdef", {{0, kRed}, {2, kGreen}, {4, kRed}}, 0, 0,
                 {"colour 0000C8", "1,0:ab", "colour 00A000", "17,0:cd", "colour 0000C8", "33,0:ef"}},
        DrawCase{"StartInsideARun", "abcdef", {{0, kRed}, {2, kGreen}, {4, kRed}}, 3, 2,
                 {"colour 00A000", "1,32:d", "colour 0000C8", "9,32:ef"}},
        DrawCase{"StartOnAChange", "abcdef", {{0, kRed}, {2, kGreen}, {4, kRed}}, 2, 1,
                 {"colour 00A000", "1,16:cd", "colour 0000C8", "17,16:ef"}},
        DrawCase{"StartBeforeAnyColour", "abcdef", {{4, kRed}}, 1, 0, {"1,0:bcd", "colour 0000C8", "25,0:ef"}},
        DrawCase{"SameColourTwiceIsOneRun", "abcd", {{0, kRed}, {2, kRed}}, 0, 0, {"colour 0000C8", "1,0:abcd"}},
        DrawCase{"ChangeAtFirstColumnDrawsNoEmptyRun", "abc", {{1, kGreen}}, 1, 0, {"colour 00A000", "1,0:bc"}},
        // Black is the remembered colour when no cell precedes: a black cell switches nothing.
        DrawCase{"BlackWithoutEarlierColour", "abc", {{1, RGB(0, 0, 0)}}, 0, 0, {"1,0:abc"}},
        // The remaining run is drawn even when empty.
        DrawCase{"StartPastTheText", "ab", {{0, kRed}}, 2, 0, {"colour 0000C8", "1,0:"}}),
    [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

}  // namespace
