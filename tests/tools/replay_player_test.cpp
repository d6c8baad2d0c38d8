// Replaying a record without a device: requests matched as their bytes come (split anyhow,
// pipelined ahead of a response), patterns, and what is reported when something else comes.
#include "replay_player.h"

#include <gtest/gtest.h>

using namespace zendrik::vdevice;
using namespace std::chrono_literals;

namespace {

ReplayPlayer player(const std::string& body)
{
    std::string error;
    auto steps = zendrik::tools::parseRecord("zendrik-record 1\n" + body, error);
    EXPECT_TRUE(steps) << error;
    return ReplayPlayer(steps.value_or(std::vector<zendrik::tools::RecordStep> {}));
}

// Feeds `feeds` one after the other and sends each response as soon as it is due.
std::string play(ReplayPlayer& replay, const std::vector<std::string>& feeds)
{
    std::string out;
    auto drain = [&] {
        while (auto response = replay.due()) {
            out += response->bytes;
            replay.sent();
        }
    };
    drain();
    for (const auto& feed : feeds) {
        replay.take(feed);
        drain();
    }
    return out;
}

const char* const kSession = "0.000 > \"*IDN?\\n\\r\"\n"
                             "0.012 < \"VD-1\\r\\n\"\n"
                             "0.500 > \"MEAS?\\n\\r\"\n"
                             "0.530 < \"+4.9\" \"\\r\\n\"\n"
                             "0.531 < \"+5.0\\r\\n\"\n";

TEST(ReplayPlayer, PlaysTheWholeSessionHoweverTheBytesAreSplit)
{
    const struct {
        const char* name;
        std::vector<std::string> feeds;
    } rows[] = {
        { "one request per feed", { "*IDN?\n\r", "MEAS?\n\r" } },
        { "byte by byte", { "*", "I", "D", "N", "?", "\n", "\r", "M", "E", "A", "S", "?", "\n", "\r" } },
        { "pipelined ahead of the response", { "*IDN?\n\rMEAS?\n\r" } },
        { "split across requests", { "*IDN?\n", "\rME", "AS?\n\r" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto replay = player(kSession);
        EXPECT_EQ(play(replay, row.feeds), "VD-1\r\n+4.9\r\n+5.0\r\n");
        EXPECT_TRUE(replay.complete()) << replay.position();
        EXPECT_EQ(replay.position(), "played all 5 steps");
    }
}

TEST(ReplayPlayer, ResponsesCarryTheirRecordedPause)
{
    auto replay = player(kSession);
    replay.take("*IDN?\n\r");
    EXPECT_EQ(replay.due()->pause, 12ms);
    replay.sent();
    EXPECT_FALSE(replay.due()) << "a request comes first";
    replay.take("MEAS?\n\r");
    EXPECT_EQ(replay.due()->pause, 30ms);
    replay.sent();
    EXPECT_EQ(replay.due()->pause, 1ms);
    EXPECT_EQ(player("1.5 < \"hello\"\n").due()->pause, 1500ms) << "a session may start with the device";
}

TEST(ReplayPlayer, Patterns)
{
    const struct {
        const char* name;
        const char* record;
        std::vector<std::string> feeds;
        const char* out;
        bool complete;
    } rows[] = {
        { "* takes the shortest run", "0 > ~\"SET *\\r\"\n0 < \"ok\"\n0 > \"X\"\n0 < \"x\"\n",
          { "SET 12\rX" }, "okx", true },
        { "* may match nothing", "0 > ~\"A*B\"\n0 < \"ok\"\n", { "AB" }, "ok", true },
        { "? is one byte of any value", "0 > ~\"V?\\r\"\n0 < \"ok\"\n", { std::string("V\xff\r") }, "ok", true },
        { "\\? is a question mark", "0 > ~\"A\\?\"\n0 < \"ok\"\n", { "AB" }, "", false },
        { "* keeps going past a wrong byte", "0 > ~\"A*BC\"\n0 < \"ok\"\n", { "AxBxBBC" }, "ok", true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto replay = player(row.record);
        EXPECT_EQ(play(replay, row.feeds), row.out);
        EXPECT_EQ(replay.complete(), row.complete) << replay.position();
    }
}

TEST(ReplayPlayer, WhatCameInsteadIsReportedWithWhatWasExpected)
{
    const struct {
        const char* name;
        std::vector<std::string> feeds;
        const char* out;
        const char* position;
    } rows[] = {
        { "wrong byte", { "*IDX?\n\r" }, "", "line 2: expected \"*IDN?\\n\\r\", received \"*IDX?\\n\\r\"" },
        { "wrong second request", { "*IDN?\n\r", "MEAS!\n\r" }, "VD-1\r\n",
          "line 4: expected \"MEAS?\\n\\r\", received \"MEAS!\\n\\r\"" },
        { "more after the end", { "*IDN?\n\r", "MEAS?\n\rMEAS?\n\r" }, "VD-1\r\n+4.9\r\n+5.0\r\n",
          "received \"MEAS?\\n\\r\" after the end of the session" },
        { "nothing more came", { "*IDN?\n\r", "MEA" }, "VD-1\r\n",
          "stopped at line 4 (step 3 of 5): waiting for \"MEAS?\\n\\r\", received so far \"MEA\"" },
        { "nothing at all", {}, "", "stopped at line 2 (step 1 of 5): waiting for \"*IDN?\\n\\r\"" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto replay = player(kSession);
        EXPECT_EQ(play(replay, row.feeds), row.out);
        EXPECT_FALSE(replay.complete());
        EXPECT_EQ(replay.position(), row.position);
        if (replay.failed()) {
            replay.take("*IDN?\n\rMEAS?\n\r");
            EXPECT_FALSE(replay.due()) << "after a failure nothing more is answered";
        }
    }
}

TEST(ReplayPlayer, AnEndlessRequestIsCutOff)
{
    auto replay = player("0 > ~\"A*\\r\"\n");
    replay.take("A");
    replay.take(std::string(ReplayPlayer::kMaxRequest, 'x'));
    EXPECT_TRUE(replay.failed());
    EXPECT_EQ(replay.failure().rfind("line 2: expected ~\"A*\\r\", received \"Axxx", 0), 0u);
}

}  // namespace
