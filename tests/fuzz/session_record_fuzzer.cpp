// The session record's parser: any text either fails with a line-numbered message or gives
// steps that hold the format's rules; every exact step writes back and parses to the same
// bytes; and the whole session replays to its end when each request is sent as the simplest
// bytes its pattern takes (a '?' as one byte, a '*' as none).
#include "replay_player.h"
#include "session_record.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace zendrik::tools;

namespace {

std::string simplestRequest(const RecordStep& step)
{
    std::string bytes;
    for (const PatternItem& item : step.pattern) {
        if (item.kind == PatternItem::Kind::Byte)
            bytes.push_back(static_cast<char>(item.byte));
        else if (item.kind == PatternItem::Kind::AnyByte)
            bytes.push_back('\xA5');
    }
    return bytes;
}

bool isExact(const RecordStep& step)
{
    for (const PatternItem& item : step.pattern)
        if (item.kind != PatternItem::Kind::Byte)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto steps = parseRecord(text, error);
    if (!steps) {
        if (error.empty())
            std::abort();
        return 0;
    }
    std::string written = std::string(kRecordHeader) + "\n";
    std::string expectedOutput;
    std::int64_t time = 0;
    for (const RecordStep& step : *steps) {
        if (step.timeMs < time || step.line < 1)
            std::abort();
        time = step.timeMs;
        if (step.flow == Flow::ToDevice) {
            if (step.pattern.empty() || step.pattern.back().kind == PatternItem::Kind::AnyRun)
                std::abort();
        } else {
            if (step.bytes.empty() || !step.pattern.empty())
                std::abort();
            expectedOutput += step.bytes;
        }
        const bool exact = step.flow == Flow::FromDevice || isExact(step);
        if (exact)
            written += formatRecordLine(step.timeMs, step.flow, step.bytes);
    }
    // The writer's text parses back to the same exact steps.
    const auto back = parseRecord(written, error);
    if (!back)
        std::abort();
    std::size_t next = 0;
    for (const RecordStep& step : *steps) {
        if (step.flow == Flow::ToDevice && !isExact(step))
            continue;
        const RecordStep& again = (*back)[next++];
        if (again.bytes != step.bytes || again.flow != step.flow || again.timeMs != step.timeMs)
            std::abort();
    }
    if (next != back->size())
        std::abort();

    // Replayed with the simplest request for each step, the session plays to its end.
    zendrik::vdevice::ReplayPlayer player(*steps);
    std::string output;
    for (const RecordStep& step : *steps) {
        while (const auto response = player.due()) {
            output += response->bytes;
            player.sent();
        }
        if (step.flow == Flow::ToDevice)
            player.take(simplestRequest(step));
    }
    while (const auto response = player.due()) {
        output += response->bytes;
        player.sent();
    }
    if (!player.complete() || output != expectedOutput)
        std::abort();
    return 0;
}
