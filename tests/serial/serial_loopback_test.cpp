// A real port with a loopback plug (TX to RX, RTS to CTS, DTR to DSR): bytes come back under
// every handshake, so each line pair works. Skipped unless ZENDRIK_LOOPBACK_PORT names the
// device, e.g. ZENDRIK_LOOPBACK_PORT=/dev/ttyUSB0.
#include "serial/serial_port.h"

#include "test_support.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

TEST(SerialLoopback, EveryHandshakeCarriesTheBytesBack)
{
    const char* device = std::getenv("ZENDRIK_LOOPBACK_PORT");
    if (!device || !*device)
        GTEST_SKIP() << "no loopback port named (ZENDRIK_LOOPBACK_PORT)";
    testsupport::ConfigHome home;
    ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM1", device, "ports.ini"));

    std::string sent;
    for (int i = 0; i < 256; ++i)
        sent += static_cast<char>(i == 0x11 || i == 0x13 ? 'x' : i);  // XON/XOFF would be eaten
    for (const BYTE handshake : { 0, 1, 2, 3 }) {
        SCOPED_TRACE(int(handshake));
        PortSettings settings;
        settings.port = 0;
        settings.baudRate = 115200;
        settings.handshake = handshake;
        settings.rxQueueSize = 4096;
        CSerialPort port;
        ASSERT_TRUE(port.Open(settings));
        ASSERT_TRUE(port.Write(sent.data(), static_cast<DWORD>(sent.size())));
        std::string received;
        testsupport::waitUntil([&] { return received.size() >= sent.size(); }, [&] {
            char buffer[1023];
            const int n = port.Read(buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, static_cast<std::size_t>(n));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }, std::chrono::seconds(2));
        EXPECT_EQ(received, sent);
    }
}
