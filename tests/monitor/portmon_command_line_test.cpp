// The port monitor's command line: the words that name a port and its line, and whole command
// lines with what they choose or why they are refused. Pure, no port is opened.
#include "line_arguments.h"
#include "options.h"

#include <gtest/gtest.h>

namespace {

using namespace zendrik::portmon;

TEST(PortmonLineWords, PortNames)
{
    using Kind = PortName::Kind;
    const struct {
        const char* word;
        std::optional<PortName> name;
        const char* error;  // part of the message, or "" for a word that is no port at all
    } rows[] = {
        { "COM1", PortName { Kind::Com, 1, {} }, "" },
        { "com4", PortName { Kind::Com, 4, {} }, "" },
        { "/dev/ttyUSB0", PortName { Kind::Device, 0, "/dev/ttyUSB0" }, "" },
        { "./link", PortName { Kind::Device, 0, "./link" }, "" },
        { "socket://localhost:4000", PortName { Kind::Network, 0, "socket://localhost:4000" }, "" },
        { "rfc2217://[::1]:2217", PortName { Kind::Network, 0, "rfc2217://[::1]:2217" }, "" },
        { "COM5", std::nullopt, "\"COM5\" is not a port" },
        { "COM10", std::nullopt, "\"COM10\" is not a port" },
        { "socket://host", std::nullopt, "is no network port; write rfc2217://HOST:PORT" },
        { "telnet://host:23", std::nullopt, "is no network port" },
        { "ttyUSB0", std::nullopt, "" },
        { "8N1", std::nullopt, "" },
        { "", std::nullopt, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        std::string error = "stale";
        EXPECT_EQ(parsePortName(row.word, error), row.name);
        if (*row.error)
            EXPECT_NE(error.find(row.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
    }
}

TEST(PortmonLineWords, Framing)
{
    const struct {
        const char* word;
        std::optional<Framing> framing;
        const char* error;
    } rows[] = {
        { "8N1", Framing { 8, 0, 0 }, "" },
        { "7E2", Framing { 7, 2, 2 }, "" },
        { "7o1", Framing { 7, 1, 0 }, "" },
        { "5M1.5", Framing { 5, 3, 1 }, "" },
        { "6S2", Framing { 6, 4, 2 }, "" },
        { "9N1", std::nullopt, "data bits 5..8" },
        { "4N1", std::nullopt, "data bits 5..8" },
        { "8X1", std::nullopt, "parity N, O, E, M or S" },
        { "8N3", std::nullopt, "stop bits 1, 1.5 or 2" },
        { "8N1.0", std::nullopt, "no framing" },
        { "8N", std::nullopt, "no framing" },
        { "8", std::nullopt, "a rate goes with -b (-b 8)" },
        { "115200", std::nullopt, "a rate goes with -b (-b 115200)" },
        { "N81", std::nullopt, "" },
        { "COM1", std::nullopt, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        std::string error;
        EXPECT_EQ(parseFraming(row.word, error), row.framing);
        if (*row.error)
            EXPECT_NE(error.find(row.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
        if (row.framing) {
            EXPECT_EQ(framingText(*row.framing), row.word[1] == 'o' ? "7O1" : row.word);
        }
    }
}

TEST(PortmonLineWords, RateAndFlow)
{
    EXPECT_EQ(parseRate("115200"), 115200u);
    EXPECT_EQ(parseRate("921600"), 921600u);
    EXPECT_EQ(parseRate("4294967295"), 4294967295u);
    for (const char* bad : { "0", "", "-9600", "+9600", "9600x", "4294967296", " 9600", "9.6k" })
        EXPECT_EQ(parseRate(bad), std::nullopt) << bad;

    const char* names[] = { "none", "xonxoff", "rtscts", "dtrdsr" };
    for (std::uint8_t code = 0; code < 4; ++code) {
        EXPECT_EQ(parseFlow(names[code]), code);
        EXPECT_STREQ(flowText(code), names[code]);
    }
    for (const char* bad : { "", "RTSCTS", "hardware", "xon" })
        EXPECT_EQ(parseFlow(bad), std::nullopt) << bad;
}

std::optional<Options> parse(const std::vector<std::string>& arguments, std::string& error)
{
    return parseOptions(arguments, error);
}

// Each port as "name@slot[ framing][ ->link]", for comparing whole choices at a glance.
std::vector<std::string> describe(const Options& options)
{
    std::vector<std::string> ports;
    for (const PortChoice& port : options.ports) {
        std::string text = displayName(port) + "@" + std::to_string(port.slot);
        if (port.framing)
            text += " " + framingText(*port.framing);
        if (!port.link.empty())
            text += " ->" + port.link;
        ports.push_back(text);
    }
    return ports;
}

TEST(PortmonCommandLine, ChoosesPortsLinesAndRelays)
{
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> ports;
    } rows[] = {
        { {}, {} },
        { { "COM1" }, { "COM1@1" } },
        { { "COM1", "7E2" }, { "COM1@1 7E2" } },
        { { "--port", "3", "8N1" }, { "COM3@3 8N1" } },
        // Devices and network ports borrow the numbers that no COM port of the run names.
        { { "/dev/pts/7", "COM1", "socket://h:1", "7O1" }, { "/dev/pts/7@2", "COM1@1", "socket://h:1@3 7O1" } },
        { { "--port", "/dev/ttyUSB0" }, { "/dev/ttyUSB0@1" } },
        { { "--relay", "COM2", "7E1", "--link", "/tmp/l2", "--relay", "/dev/pts/3", "--link", "/tmp/l3" },
          { "COM2@2 7E1 ->/tmp/l2", "/dev/pts/3@1 ->/tmp/l3" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.arguments));
        std::string error;
        const auto options = parse(row.arguments, error);
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(describe(*options), row.ports);
        EXPECT_EQ(options->relay, !row.ports.empty() && row.ports.front().find("->") != std::string::npos);
    }

    std::string error;
    const auto line = parse({ "-b", "921600", "COM2", "--flow", "rtscts" }, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->rate, 921600u);
    EXPECT_EQ(line->handshake, 2);
    const auto stored = parse({ "COM2" }, error);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->rate, std::nullopt) << "without -b the stored rate stays";
    EXPECT_EQ(stored->handshake, std::nullopt);
}

TEST(PortmonCommandLine, RefusesWithAReason)
{
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } rows[] = {
        { { "COM5" }, "\"COM5\" is not a port" },
        { { "--port", "ttyUSB0" }, "\"ttyUSB0\" is not a port: COM1..COM4, a device path or a network port" },
        { { "ttyUSB0" }, "unknown argument \"ttyUSB0\"" },
        { { "COM1", "com1" }, "\"com1\" is named twice" },
        { { "/dev/pts/1", "/dev/pts/1" }, "named twice" },
        { { "7E2" }, "the framing \"7E2\" goes right after its port (COM1 7E2)" },
        { { "COM1", "8N1", "7E2" }, "goes right after its port" },
        { { "COM1", "-b", "9600", "7E2" }, "goes right after its port" },
        { { "COM1", "9600" }, "a rate goes with -b (-b 9600)" },
        { { "COM1", "8Z1" }, "is no framing" },
        { { "-b" }, "-b needs a value" },
        { { "-b", "fast", "COM1" }, "-b needs a rate in bit/s" },
        { { "--baud", "0", "COM1" }, "--baud needs a rate in bit/s" },
        { { "--flow", "hardware" }, "--flow is none, xonxoff, rtscts or dtrdsr" },
        { { "COM1", "COM2", "/dev/a/b", "/dev/a/c", "COM3" }, "at most four ports at once" },
        { { "--relay", "COM1" }, "the relay of COM1 needs --link PATH" },
        { { "--link", "/tmp/x" }, "give it after --relay PORT" },
        { { "COM2", "--link", "/tmp/x" }, "give it after --relay PORT" },
        { { "--relay", "COM1", "--link", "/tmp/x", "--link", "/tmp/y" }, "give it after --relay PORT" },
        { { "--relay", "COM1", "--link", "/tmp/x", "COM2" }, "a relay run relays every port" },
        { { "--relay", "COM9", "--link", "/tmp/x" }, "\"COM9\" is not a port" },
        { { "--record", "x.rec", "COM1", "/dev/pts/2" }, "--record takes the session of one port" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.arguments));
        std::string error;
        EXPECT_FALSE(parse(row.arguments, error));
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
}

}  // namespace
