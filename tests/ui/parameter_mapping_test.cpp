// The record <-> radio-position tables of the parameter dialog and its range check, without
// any window.
#include "parameter_mapping.h"
#include "port_settings_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <sstream>

using zendrik::ui::ParameterIndices;
using zendrik::ui::applyRangeCheck;
using zendrik::ui::indicesFromSettings;
using zendrik::ui::settingsFromIndices;

namespace zendrik::ui {
void PrintTo(const ParameterIndices& i, std::ostream* out)
{
    *out << "{baud " << i.baud << " bits " << i.dataBits << " parity " << i.parity << " port " << i.port
         << " hs " << i.handshake << " stop " << i.stopBits << " rx " << i.rxQueueSize << " tx "
         << i.txQueueSize << "}";
}
}  // namespace zendrik::ui

namespace {

using uitest::describe;
using uitest::record;

void expectSame(const PortSettings& a, const PortSettings& b) { EXPECT_EQ(describe(a), describe(b)); }

// Record in, expected radio positions, expected record after OK without a change.
struct RoundTrip {
    PortSettings in;
    ParameterIndices shown;
    PortSettings stored;
};

ParameterIndices positions(INT baud, INT dataBits, INT parity, INT port, INT handshake, INT stopBits,
                           INT rx = 1024, INT tx = 1024)
{
    return {baud, dataBits, parity, port, handshake, stopBits, rx, tx};
}

}  // namespace

TEST(ParameterMapping, RecordToPositionsAndBack)
{
    const RoundTrip cases[] = {
        // Every baud rate of the group, then two that are not.
        {record(0, 110, 0, 8, 0, 0), positions(0, 1, 0, 0, 0, 0), record(0, 110, 0, 8, 0, 0)},
        {record(0, 300, 0, 8, 0, 0), positions(1, 1, 0, 0, 0, 0), record(0, 300, 0, 8, 0, 0)},
        {record(0, 600, 0, 8, 0, 0), positions(2, 1, 0, 0, 0, 0), record(0, 600, 0, 8, 0, 0)},
        {record(0, 1200, 0, 8, 0, 0), positions(3, 1, 0, 0, 0, 0), record(0, 1200, 0, 8, 0, 0)},
        {record(0, 2400, 0, 8, 0, 0), positions(4, 1, 0, 0, 0, 0), record(0, 2400, 0, 8, 0, 0)},
        {record(0, 4800, 0, 8, 0, 0), positions(5, 1, 0, 0, 0, 0), record(0, 4800, 0, 8, 0, 0)},
        {record(0, 9600, 0, 8, 0, 0), positions(6, 1, 0, 0, 0, 0), record(0, 9600, 0, 8, 0, 0)},
        {record(0, 19200, 0, 8, 0, 0), positions(7, 1, 0, 0, 0, 0), record(0, 19200, 0, 8, 0, 0)},
        {record(0, 38400, 0, 8, 0, 0), positions(6, 1, 0, 0, 0, 0), record(0, 9600, 0, 8, 0, 0)},
        {record(0, 0, 0, 8, 0, 0), positions(6, 1, 0, 0, 0, 0), record(0, 9600, 0, 8, 0, 0)},
        // Data bits: only 7 selects "7".
        {record(0, 9600, 0, 7, 0, 0), positions(6, 0, 0, 0, 0, 0), record(0, 9600, 0, 7, 0, 0)},
        {record(0, 9600, 0, 5, 0, 0), positions(6, 1, 0, 0, 0, 0), record(0, 9600, 0, 8, 0, 0)},
        {record(0, 9600, 0, 6, 0, 0), positions(6, 1, 0, 0, 0, 0), record(0, 9600, 0, 8, 0, 0)},
        // Stop bits: one and a half shows "1" and comes back as one.
        {record(0, 9600, 0, 8, 1, 0), positions(6, 1, 0, 0, 0, 0), record(0, 9600, 0, 8, 0, 0)},
        {record(0, 9600, 0, 8, 2, 0), positions(6, 1, 0, 0, 0, 1), record(0, 9600, 0, 8, 2, 0)},
        // Parity: 3 passes (and leaves its group cleared), 4 and above become none.
        {record(0, 9600, 1, 8, 0, 0), positions(6, 1, 1, 0, 0, 0), record(0, 9600, 1, 8, 0, 0)},
        {record(0, 9600, 2, 8, 0, 0), positions(6, 1, 2, 0, 0, 0), record(0, 9600, 2, 8, 0, 0)},
        {record(0, 9600, 3, 8, 0, 0), positions(6, 1, 3, 0, 0, 0), record(0, 9600, 3, 8, 0, 0)},
        {record(0, 9600, 4, 8, 0, 0), positions(6, 1, 0, 0, 0, 0), record(0, 9600, 0, 8, 0, 0)},
        {record(0, 9600, 0xFF, 8, 0, 0), positions(6, 1, 0, 0, 0, 0), record(0, 9600, 0, 8, 0, 0)},
        // Handshake: codes 2 and 3 swap places with the third and fourth button.
        {record(0, 9600, 0, 8, 0, 1), positions(6, 1, 0, 0, 1, 0), record(0, 9600, 0, 8, 0, 1)},
        {record(0, 9600, 0, 8, 0, 2), positions(6, 1, 0, 0, 3, 0), record(0, 9600, 0, 8, 0, 2)},
        {record(0, 9600, 0, 8, 0, 3), positions(6, 1, 0, 0, 2, 0), record(0, 9600, 0, 8, 0, 3)},
        {record(0, 9600, 0, 8, 0, 4), positions(6, 1, 0, 0, 0, 0), record(0, 9600, 0, 8, 0, 0)},
        // Ports outside COM1..COM4 become COM1.
        {record(3, 9600, 0, 8, 0, 0), positions(6, 1, 0, 3, 0, 0), record(3, 9600, 0, 8, 0, 0)},
        {record(4, 9600, 0, 8, 0, 0), positions(6, 1, 0, 0, 0, 0), record(0, 9600, 0, 8, 0, 0)},
        {record(-1, 9600, 0, 8, 0, 0), positions(6, 1, 0, 0, 0, 0), record(0, 9600, 0, 8, 0, 0)},
        // Queue sizes pass through, whatever they are.
        {record(1, 9600, 0, 8, 0, 0, 0, 0), positions(6, 1, 0, 1, 0, 0, 0, 0), record(1, 9600, 0, 8, 0, 0, 0, 0)},
        {record(1, 9600, 0, 8, 0, 0, 0xFFFFFFFF, 100),
         positions(6, 1, 0, 1, 0, 0, -1, 100), record(1, 9600, 0, 8, 0, 0, 0xFFFFFFFF, 100)},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(describe(c.in));
        ParameterIndices shown = indicesFromSettings(c.in);
        EXPECT_EQ(shown, c.shown);
        applyRangeCheck(shown);
        EXPECT_EQ(shown, c.shown) << "the range check changed a mapped value";
        // Every field is written: start from a record with all bits set.
        PortSettings out = record(-1, 0xFFFFFFFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFFFFFFFF, 0xFFFFFFFF);
        settingsFromIndices(shown, out);
        expectSame(out, c.stored);
    }
}

TEST(ParameterMapping, PositionsReadBackToRecord)
{
    // What the controls can read back, including -1 for a group without a selection.
    const std::pair<ParameterIndices, PortSettings> cases[] = {
        {positions(-1, -1, -1, -1, -1, -1), record(0, 9600, 0, 8, 2, 0)},
        {positions(8, 2, 4, 4, 4, 2), record(0, 9600, 0, 8, 2, 0)},
        {positions(0, 0, 2, 3, 2, 0), record(3, 110, 2, 7, 0, 3)},
        {positions(7, 1, 3, 2, 3, 1, 7, 9), record(2, 19200, 3, 8, 2, 2, 7, 9)},
    };
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(describe(expected));
        PortSettings out = record(0, 0, 0, 0, 0, 0, 0, 0);
        settingsFromIndices(in, out);
        expectSame(out, expected);
    }
}

TEST(ParameterMapping, RangeCheckReplacesOnlyOutOfRangeIndices)
{
    const std::pair<ParameterIndices, ParameterIndices> cases[] = {
        {positions(8, 2, 4, 4, 4, 2, 5, 6), positions(6, 1, 0, 0, 0, 0, 5, 6)},
        {positions(-1, -1, -1, -1, -1, -1), positions(6, 1, 0, 0, 0, 0)},
        {positions(0, 0, 3, 3, 3, 1), positions(0, 0, 3, 3, 3, 1)},
        {positions(7, 1, 0, 0, 0, 0), positions(7, 1, 0, 0, 0, 0)},
    };
    for (const auto& [in, expected] : cases) {
        ParameterIndices checked = in;
        applyRangeCheck(checked);
        EXPECT_EQ(checked, expected);
    }
}

TEST(ParameterMapping, DefaultsAreTheDialogsConstructionValues)
{
    EXPECT_EQ(ParameterIndices{}, positions(6, 1, 0, 0, 0, 0, 1024, 1024));
}

// The port object's dialog: a value without a button shows none and survives OK untouched;
// a picked button changes only its own group.
TEST(ParameterMapping, ExactPositionsKeepWhatHasNoButton)
{
    const struct Row {
        const char* what;
        PortSettings in;
        int port;
        ParameterIndices shown;
    } rows[] = {
        {"all have buttons", record(1, 19200, 2, 7, 2, 3, 100, 100), 2, positions(7, 0, 2, 1, 2, 1, 100, 100)},
        {"115200, 5 bits, space, 1.5 stops, a path", record(0, 115200, 4, 5, 1, 0, 100, 100), 0,
         positions(-1, -1, -1, -1, 0, -1, 100, 100)},
        {"mark parity, 6 bits", record(0, 9600, 3, 6, 0, 1, 100, 100), 4, positions(6, -1, -1, 3, 1, 0, 100, 100)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(zendrik::ui::exactIndicesFromSettings(row.in, row.port), row.shown);
        PortSettings after = row.in;
        int port = row.port;
        zendrik::ui::applySelectedIndices(row.shown, after, port);
        expectSame(after, row.in);
        EXPECT_EQ(port, row.port);
    }
    // Picking 19200 bit/s and COM3 leaves the unshown parity and data bits alone.
    PortSettings odd = record(0, 115200, 4, 5, 1, 0, 100, 100);
    ParameterIndices picked = zendrik::ui::exactIndicesFromSettings(odd, 0);
    picked.baud = 7;
    picked.port = 2;
    int port = 0;
    zendrik::ui::applySelectedIndices(picked, odd, port);
    expectSame(odd, record(0, 19200, 4, 5, 1, 0, 100, 100));
    EXPECT_EQ(port, 3);
}
