// The device-control block onto a line configuration, and that configuration onto termios.
#include "platform/comm_line.h"
#include "termios_line.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zendrik::comm;

namespace {

DCB plainDcb()
{
    DCB dcb {};
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = 9600;
    dcb.ByteSize = 8;
    dcb.fBinary = 1;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    return dcb;
}

struct MappingCase {
    const char* name;
    void (*edit)(DCB&);
    bool accepted;
    void (*expect)(LineConfig&);  // changes from the plain line
};

const MappingCase kMappingCases[] = {
    { "plain", [](DCB&) {}, true, [](LineConfig&) {} },
    { "rate 0", [](DCB& d) { d.BaudRate = 0; }, false, nullptr },
    { "rate 115200", [](DCB& d) { d.BaudRate = 115200; }, true, [](LineConfig& l) { l.rate = 115200; } },
    { "rate 12345", [](DCB& d) { d.BaudRate = 12345; }, true, [](LineConfig& l) { l.rate = 12345; } },
    { "5 data bits", [](DCB& d) { d.ByteSize = 5; }, true, [](LineConfig& l) { l.dataBits = 5; } },
    { "7 data bits", [](DCB& d) { d.ByteSize = 7; }, true, [](LineConfig& l) { l.dataBits = 7; } },
    { "4 data bits", [](DCB& d) { d.ByteSize = 4; }, false, nullptr },
    { "9 data bits", [](DCB& d) { d.ByteSize = 9; }, false, nullptr },
    { "0 data bits", [](DCB& d) { d.ByteSize = 0; }, false, nullptr },
    { "odd", [](DCB& d) { d.Parity = ODDPARITY; }, true, [](LineConfig& l) { l.parity = Parity::Odd; } },
    { "even", [](DCB& d) { d.Parity = EVENPARITY; }, true, [](LineConfig& l) { l.parity = Parity::Even; } },
    { "mark", [](DCB& d) { d.Parity = MARKPARITY; }, true, [](LineConfig& l) { l.parity = Parity::Mark; } },
    { "space", [](DCB& d) { d.Parity = SPACEPARITY; }, true, [](LineConfig& l) { l.parity = Parity::Space; } },
    { "parity 5", [](DCB& d) { d.Parity = 5; }, false, nullptr },
    { "two stop bits", [](DCB& d) { d.StopBits = TWOSTOPBITS; }, true, [](LineConfig& l) { l.stopBits = StopBits::Two; } },
    { "1.5 stop bits with 8 data bits", [](DCB& d) { d.StopBits = ONE5STOPBITS; }, false, nullptr },
    { "1.5 stop bits with 5 data bits", [](DCB& d) { d.StopBits = ONE5STOPBITS; d.ByteSize = 5; }, true,
      [](LineConfig& l) { l.stopBits = StopBits::OneAndHalf; l.dataBits = 5; } },
    { "two stop bits with 5 data bits", [](DCB& d) { d.StopBits = TWOSTOPBITS; d.ByteSize = 5; }, false, nullptr },
    { "stop bits 3", [](DCB& d) { d.StopBits = 3; }, false, nullptr },
    { "CTS output flow", [](DCB& d) { d.fOutxCtsFlow = 1; }, true, [](LineConfig& l) { l.rtsCtsFlow = true; } },
    { "RTS handshake", [](DCB& d) { d.fRtsControl = RTS_CONTROL_HANDSHAKE; }, true, [](LineConfig& l) { l.rtsCtsFlow = true; } },
    { "RTS toggle", [](DCB& d) { d.fRtsControl = RTS_CONTROL_TOGGLE; }, false, nullptr },
    { "RTS disabled", [](DCB& d) { d.fRtsControl = RTS_CONTROL_DISABLE; }, true, [](LineConfig& l) { l.rtsHigh = false; } },
    { "DTR disabled", [](DCB& d) { d.fDtrControl = DTR_CONTROL_DISABLE; }, true, [](LineConfig& l) { l.dtrHigh = false; } },
    { "DTR handshake stays high", [](DCB& d) { d.fDtrControl = DTR_CONTROL_HANDSHAKE; }, true, [](LineConfig&) {} },
    { "DTR control 3", [](DCB& d) { d.fDtrControl = 3; }, false, nullptr },
    { "DSR output flow", [](DCB& d) { d.fOutxDsrFlow = 1; }, true, [](LineConfig& l) { l.dsrOutputFlow = true; } },
    { "XON/XOFF out", [](DCB& d) { d.fOutX = 1; }, true, [](LineConfig& l) { l.xonXoffOutput = true; } },
    { "XON/XOFF in", [](DCB& d) { d.fInX = 1; }, true, [](LineConfig& l) { l.xonXoffInput = true; } },
    { "XON equal to XOFF", [](DCB& d) { d.fOutX = 1; d.XoffChar = 0x11; }, false, nullptr },
    { "XON equal to XOFF unused", [](DCB& d) { d.XoffChar = 0x11; }, true, [](LineConfig& l) { l.xoffChar = 0x11; } },
    { "own XON/XOFF characters", [](DCB& d) { d.fInX = 1; d.XonChar = 'Q'; d.XoffChar = 'S'; }, true,
      [](LineConfig& l) { l.xonXoffInput = true; l.xonChar = 'Q'; l.xoffChar = 'S'; } },
    { "fields without effect", [](DCB& d) {
          d.fParity = 1; d.fBinary = 0; d.fNull = 1; d.fAbortOnError = 1; d.fErrorChar = 1;
          d.fDsrSensitivity = 1; d.fTXContinueOnXoff = 1; d.XonLim = 65535; d.XoffLim = 1;
          d.ErrorChar = '?'; d.EofChar = 0x1A; d.EvtChar = '\n'; },
      true, [](LineConfig&) {} },
};

}  // namespace

TEST(LineMapping, VerdictForEveryField)
{
    for (const auto& row : kMappingCases) {
        SCOPED_TRACE(row.name);
        DCB dcb = plainDcb();
        row.edit(dcb);
        const auto line = lineFromDcb(dcb);
        ASSERT_EQ(line.has_value(), row.accepted);
        if (!row.accepted)
            continue;
        LineConfig expected;
        row.expect(expected);
        EXPECT_EQ(*line, expected);
    }
}

TEST(LineMapping, StoringALineLeavesOtherFieldsAlone)
{
    for (const int fill : { 0x00, 0xFF }) {
        SCOPED_TRACE(fill);
        DCB dcb;
        std::memset(&dcb, fill, sizeof dcb);
        DCB before = dcb;
        LineConfig line;
        line.rate = 4800;
        line.dataBits = 7;
        line.parity = Parity::Even;
        storeLineInDcb(line, dcb);
        EXPECT_EQ(lineFromDcb(dcb), line);
        // the fields the line does not hold are as they were
        dcb.BaudRate = before.BaudRate; dcb.ByteSize = before.ByteSize; dcb.Parity = before.Parity;
        dcb.StopBits = before.StopBits; dcb.fOutxCtsFlow = before.fOutxCtsFlow;
        dcb.fRtsControl = before.fRtsControl; dcb.fOutX = before.fOutX; dcb.fInX = before.fInX;
        dcb.XonChar = before.XonChar; dcb.XoffChar = before.XoffChar;
        dcb.fDtrControl = before.fDtrControl; dcb.fOutxDsrFlow = before.fOutxDsrFlow;
        EXPECT_EQ(std::memcmp(&dcb, &before, sizeof dcb), 0);
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

struct TermiosCase {
    const char* name;
    void (*edit)(LineConfig&);
    tcflag_t cflag;  // of CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS
    tcflag_t iflag;  // of IXON | IXOFF
};

constexpr tcflag_t kFramingBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;

const TermiosCase kTermiosCases[] = {
    { "8N1", [](LineConfig&) {}, CS8, 0 },
    { "7 odd", [](LineConfig& l) { l.dataBits = 7; l.parity = Parity::Odd; }, CS7 | PARENB | PARODD, 0 },
    { "6 even", [](LineConfig& l) { l.dataBits = 6; l.parity = Parity::Even; }, CS6 | PARENB, 0 },
    { "mark", [](LineConfig& l) { l.parity = Parity::Mark; }, CS8 | PARENB | CMSPAR | PARODD, 0 },
    { "space", [](LineConfig& l) { l.parity = Parity::Space; }, CS8 | PARENB | CMSPAR, 0 },
    { "5 with 1.5 stop bits", [](LineConfig& l) { l.dataBits = 5; l.stopBits = StopBits::OneAndHalf; }, CS5 | CSTOPB, 0 },
    { "two stop bits", [](LineConfig& l) { l.stopBits = StopBits::Two; }, CS8 | CSTOPB, 0 },
    { "RTS/CTS", [](LineConfig& l) { l.rtsCtsFlow = true; }, CS8 | CRTSCTS, 0 },
    { "XON/XOFF", [](LineConfig& l) { l.xonXoffOutput = l.xonXoffInput = true; }, CS8, IXON | IXOFF },
    { "XON/XOFF input only", [](LineConfig& l) { l.xonXoffInput = true; }, CS8, IXOFF },
};

}  // namespace

TEST(TermiosEncoding, FramingFlowAndARawLine)
{
    for (const auto& row : kTermiosCases) {
        for (const int fill : { 0x00, 0xFF }) {
            SCOPED_TRACE(std::string(row.name) + (fill ? " on 0xFF" : " on 0x00"));
            termios tio;
            std::memset(&tio, fill, sizeof tio);
            LineConfig line;
            line.xonChar = 'Q';
            line.xoffChar = 'S';
            row.edit(line);
            EXPECT_TRUE(encodeLine(line, tio));
            EXPECT_EQ(tio.c_cflag & kFramingBits, row.cflag);
            EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
            EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY), row.iflag);
            // raw: no parity check (bytes with errors pass), no translation, echo or signals
            EXPECT_EQ(tio.c_iflag & (INPCK | PARMRK | IGNPAR | ISTRIP | ICRNL | INLCR | IGNCR | BRKINT), 0u);
            EXPECT_EQ(tio.c_oflag, 0u);
            EXPECT_EQ(tio.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN), 0u);
            EXPECT_EQ(tio.c_cc[VMIN], 0);
            EXPECT_EQ(tio.c_cc[VTIME], 0);
            EXPECT_EQ(tio.c_cc[VSTART], 'Q');
            EXPECT_EQ(tio.c_cc[VSTOP], 'S');
            EXPECT_EQ(cfgetospeed(&tio), speed_t(B9600));
            // a flag the mapping does not own stays as it was
            EXPECT_EQ((tio.c_cflag & HUPCL) != 0, fill != 0);
            EXPECT_EQ(decodeLine(tio), line);
        }
    }
}

TEST(TermiosEncoding, StandardRatesAsConstantsOthersThroughTermios2)
{
    const struct { DWORD rate; std::optional<speed_t> speed; } rows[] = {
        { 50, B50 }, { 9600, B9600 }, { 38400, B38400 }, { 115200, B115200 }, { 4000000, B4000000 },
        { 12345, std::nullopt }, { 31250, std::nullopt }, { 4000001, std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rate);
        EXPECT_EQ(standardSpeed(row.rate), row.speed);
        termios tio {};
        LineConfig line;
        line.rate = row.rate;
        EXPECT_EQ(encodeLine(line, tio), row.speed.has_value());
    }
}
