// Which line changes a relay carries from the program's pseudo-terminal to the real port.
#include "relay_line.h"

#include <gtest/gtest.h>

namespace {

using zendrik::portmon::lineAfterChange;
using zendrik::portmon::RelayedLine;
using zendrik::portmon::TerminalLine;
using zendrik::portmon::terminalLineOf;

TEST(RelayLine, CarriesOverOnlyWhatTheProgramChanged)
{
    const RelayedLine port { 9600, 7, 0, 3 };  // 7 data bits and DTR/DSR from the command line
    const TerminalLine shown = terminalLineOf(port);
    EXPECT_EQ(shown, (TerminalLine { 9600, false, false, false })) << "a terminal has no DTR/DSR flow";
    const struct {
        const char* what;
        TerminalLine now;
        std::optional<RelayedLine> line;
    } rows[] = {
        { "nothing", shown, std::nullopt },
        { "the rate", { 115200, false, false, false }, RelayedLine { 115200, 7, 0, 3 } },
        { "two stop bits", { 9600, true, false, false }, RelayedLine { 9600, 7, 2, 3 } },
        { "RTS/CTS", { 9600, false, true, false }, RelayedLine { 9600, 7, 0, 2 } },
        { "XON/XOFF", { 9600, false, false, true }, RelayedLine { 9600, 7, 0, 1 } },
        { "both flows: hardware wins", { 9600, false, true, true }, RelayedLine { 9600, 7, 0, 2 } },
        { "all at once", { 921600, true, true, false }, RelayedLine { 921600, 7, 2, 2 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(lineAfterChange(port, shown, row.now), row.line);
    }
    // Flow switched off again: none, and a stop-bit change with 5 data bits is one and a half.
    EXPECT_EQ(lineAfterChange(RelayedLine { 9600, 8, 0, 2 }, { 9600, false, true, false }, { 9600, false, false, false }),
              (RelayedLine { 9600, 8, 0, 0 }));
    EXPECT_EQ(lineAfterChange(RelayedLine { 9600, 5, 0, 0 }, { 9600, false, false, false }, { 9600, true, false, false }),
              (RelayedLine { 9600, 5, 1, 0 }));
    // A change on the terminal that the port already has (the terminal caught up) is none.
    EXPECT_EQ(lineAfterChange(RelayedLine { 19200, 8, 0, 0 }, { 9600, false, false, false }, { 19200, false, false, false }),
              std::nullopt);
}

}  // namespace
