// The virtual device's pure logic: line ends in every spelling and split over feeds, the
// replies, and the readings.
#include "instrument.h"

#include <gtest/gtest.h>

#include <charconv>
#include <regex>
#include <vector>

using zendrik::vdevice::Instrument;
using zendrik::vdevice::LineSplitter;

namespace {

std::vector<std::string> split(const std::vector<std::string>& feeds)
{
    LineSplitter splitter;
    std::vector<std::string> lines;
    for (const auto& feed : feeds) {
        splitter.feed(feed, [&](std::string_view line, LineSplitter::Length length) {
            lines.push_back(length == LineSplitter::Length::Overlong ? "<long>" : std::string(line));
        });
    }
    return lines;
}

TEST(LineSplitter, EveryLineEndAlsoAcrossFeeds)
{
    const std::string overlong(LineSplitter::kMaxLine + 1, 'x');
    const struct {
        const char* name;
        std::vector<std::string> feeds;
        std::vector<std::string> lines;
    } rows[] = {
        { "CR", { "A\r" }, { "A" } },
        { "LF", { "A\n" }, { "A" } },
        { "CR LF", { "A\r\nB\r\n" }, { "A", "B" } },
        { "LF CR", { "A\n\rB\n\r" }, { "A", "B" } },
        { "CR LF split", { "A\r", "\nB\r", "\n" }, { "A", "B" } },
        { "LF CR split", { "A\n", "\r", "B\n" }, { "A", "B" } },
        { "two CRs are two ends", { "A\r\rB\r" }, { "A", "", "B" } },
        { "CR LF CR LF", { "A\r\n\r\n" }, { "A", "" } },
        { "no end yet", { "A", "B" }, {} },
        { "bytes kept", { std::string("\x00\xff\x1a", 3) + "\n" }, { std::string("\x00\xff\x1a", 3) } },
        { "overlong line once", { overlong, "yy\r\nB\n" }, { "<long>", "B" } },
        { "longest line whole", { std::string(LineSplitter::kMaxLine, 'x') + "\n" },
          { std::string(LineSplitter::kMaxLine, 'x') } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(split(row.feeds), row.lines);
    }
}

TEST(Instrument, Replies)
{
    const std::regex reading(R"(\+[45]\.\d{4})");
    const struct {
        const char* line;
        LineSplitter::Length length;
        std::optional<std::string> reply;  // "MEAS" stands for any reading
    } rows[] = {
        { "*IDN?", LineSplitter::Length::Whole, std::string(Instrument::kIdentity) },
        { " \t*idn? ", LineSplitter::Length::Whole, std::string(Instrument::kIdentity) },
        { "MEAS?", LineSplitter::Length::Whole, "MEAS" },
        { "meas?", LineSplitter::Length::Whole, "MEAS" },
        { "MEAS", LineSplitter::Length::Whole, std::string(Instrument::kUnknownCommand) },
        { "*IDN?x", LineSplitter::Length::Whole, std::string(Instrument::kUnknownCommand) },
        { "", LineSplitter::Length::Whole, std::nullopt },
        { " \t", LineSplitter::Length::Whole, std::nullopt },
        { "*IDN?", LineSplitter::Length::Overlong, std::string(Instrument::kLineTooLong) },
    };
    Instrument instrument;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const auto reply = instrument.answer(row.line, row.length);
        if (row.reply == "MEAS") {
            ASSERT_TRUE(reply);
            EXPECT_TRUE(std::regex_match(*reply, reading)) << *reply;
        } else {
            EXPECT_EQ(reply, row.reply);
        }
    }
}

TEST(Instrument, ReadingsStayInRangeAndAlwaysMove)
{
    Instrument instrument;
    std::string previous;
    for (int i = 0; i < 1000; ++i) {
        const std::string reading = instrument.nextReading();
        ASSERT_EQ(reading.size(), 7u) << reading;
        ASSERT_EQ(reading.substr(0, 1), "+");
        double volts = 0;
        const auto [end, error] = std::from_chars(reading.data() + 1, reading.data() + reading.size(), volts);
        ASSERT_EQ(error, std::errc()) << reading;
        EXPECT_GE(volts, 4.9) << reading;
        EXPECT_LE(volts, 5.04) << reading;
        EXPECT_NE(reading, previous) << "reading " << i;
        previous = reading;
    }
}

}  // namespace
