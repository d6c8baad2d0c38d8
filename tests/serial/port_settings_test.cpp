// Port settings in the application profile: defaults, sentinels, the stored form, and stores
// that fail on one key or find a damaged file.
#include "serial/port_settings.h"

#include "classlib/cwinapp.h"
#include "platform/base.h"
#include "store_faults.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class PortSettingsTest : public ::testing::Test {
protected:
    ~PortSettingsTest() override { testsupport::failStoreWrites(nullptr); }

    std::string profilePath() const { return m_home.zendrikDir() + "/" + m_app.m_pszProfileName; }
    std::string profileText() const { return testsupport::readFile(profilePath()); }
    void writeProfile(const std::string& text) const
    {
        std::ofstream(profilePath(), std::ios::binary) << text;
    }
    PortSettings load() const
    {
        // Every field must be filled, whatever the record held.
        PortSettings settings { 55, 55, 55, 55, 55, 55, 55, 55 };
        LoadPortSettings(settings);
        return settings;
    }

    testsupport::ConfigHome m_home;
    CWinApp m_app;
};

bool same(const PortSettings& a, const PortSettings& b)
{
    return a.port == b.port && a.baudRate == b.baudRate && a.parity == b.parity && a.byteSize == b.byteSize
        && a.stopBits == b.stopBits && a.handshake == b.handshake && a.rxQueueSize == b.rxQueueSize
        && a.txQueueSize == b.txQueueSize;
}

}  // namespace

TEST_F(PortSettingsTest, EmptyProfileGivesTheDefaults)
{
    const PortSettings settings = load();
    EXPECT_TRUE(same(settings, PortSettings {}));
    EXPECT_EQ(settings.port, 1);
    EXPECT_EQ(settings.baudRate, 9600u);
    EXPECT_EQ(settings.byteSize, 8);
    EXPECT_EQ(settings.rxQueueSize, 100u);
    EXPECT_EQ(settings.txQueueSize, 100u);
}

TEST_F(PortSettingsTest, StoredValuesAndSentinels)
{
    const struct { const char* key; const char* value; PortSettings expected; } rows[] = {
        { "Port", "0", [] { PortSettings s; s.port = 0; return s; }() },
        { "Port", "9999", {} },
        { "Port", "7", [] { PortSettings s; s.port = 7; return s; }() },
        { "Port", "-1", [] { PortSettings s; s.port = -1; return s; }() },
        { "Baudrate", "0", {} },
        { "Baudrate", "38400", [] { PortSettings s; s.baudRate = 38400; return s; }() },
        { "Size", "0", {} },
        { "Size", "256", {} },
        { "Size", "7", [] { PortSettings s; s.byteSize = 7; return s; }() },
        { "Size", "263", [] { PortSettings s; s.byteSize = 7; return s; }() },
        { "Stopbits", "1", [] { PortSettings s; s.stopBits = 1; return s; }() },
        { "Parity", "4", [] { PortSettings s; s.parity = 4; return s; }() },
        { "Handshake", "9", [] { PortSettings s; s.handshake = 9; return s; }() },
        { "Receive Buffer", "0", {} },
        { "Receive Buffer", "4096", [] { PortSettings s; s.rxQueueSize = 4096; return s; }() },
        { "Transmit Buffer", "0", {} },
        { "Transmit Buffer", "garbage", {} },
        { "transmit buffer", "512", [] { PortSettings s; s.txQueueSize = 512; return s; }() },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + "=" + row.value);
        writeProfile(std::string("[zendrik]\n") + row.key + "=" + row.value + "\n");
        EXPECT_TRUE(same(load(), row.expected));
    }
}

TEST_F(PortSettingsTest, StoreWritesAllKeysInOrderAndLoadsBack)
{
    PortSettings settings;
    settings.port = 0;
    settings.baudRate = 3000000000u;  // beyond a signed int: still the same number when read
    settings.parity = 255;
    settings.byteSize = 7;
    settings.stopBits = 2;
    settings.handshake = 3;
    settings.rxQueueSize = 4096;
    settings.txQueueSize = 1;
    StorePortSettings(settings);
    EXPECT_EQ(profileText(),
              "[Zendrik]\nPort=0\nBaudrate=-1294967296\nParity=255\nSize=7\nStopbits=2\nHandshake=3\n"
              "Receive Buffer=4096\nTransmit Buffer=1\n");
    EXPECT_TRUE(same(load(), settings));

    StorePortSettings(PortSettings {});  // unchanged values are written as well
    EXPECT_TRUE(same(load(), PortSettings {}));
    EXPECT_NE(profileText().find("Port=1\n"), std::string::npos);
}

TEST_F(PortSettingsTest, AFailedKeyLeavesTheOthersWritten)
{
    testsupport::failStoreWrites(
        [](std::string_view, std::string_view, std::string_view key) { return key == "Size"; });
    PortSettings settings;
    settings.port = 2;
    settings.byteSize = 5;
    settings.txQueueSize = 77;
    StorePortSettings(settings);
    testsupport::failStoreWrites(nullptr);
    const std::string text = profileText();
    EXPECT_EQ(text.find("Size="), std::string::npos);
    EXPECT_NE(text.find("Stopbits=0"), std::string::npos);
    const PortSettings back = load();
    EXPECT_EQ(back.port, 2);
    EXPECT_EQ(back.byteSize, 8);  // the default, since the key never made it
    EXPECT_EQ(back.txQueueSize, 77u);
}

TEST_F(PortSettingsTest, DamagedOrUnwritableProfileIsNeverMadeWorse)
{
    const std::string garbage = std::string("\x00\xff\xfe junk\n[Zendrik\nPort\n=5\n", 26) + "[Zendrik]\nSize=6\n";
    writeProfile(garbage);
    const PortSettings loaded = load();
    EXPECT_EQ(loaded.byteSize, 6);
    EXPECT_EQ(loaded.port, 1);

    // Every write refused: nothing changes on disk and nothing crashes.
    testsupport::failStoreWrites([](auto, auto, auto) { return true; });
    StorePortSettings(PortSettings {});
    testsupport::failStoreWrites(nullptr);
    EXPECT_EQ(profileText(), garbage);

    // Writing keeps the lines it does not understand.
    StorePortSettings(PortSettings {});
    const std::string text = profileText();
    EXPECT_EQ(text.substr(0, 26), garbage.substr(0, 26));
    EXPECT_EQ(load().byteSize, 8);
}

TEST(PortSettingsWithoutApp, DefaultsAndNoStore)
{
    testsupport::ConfigHome home;
    ASSERT_EQ(AfxGetApp(), nullptr);
    PortSettings settings;
    settings.port = 3;
    LoadPortSettings(settings);
    EXPECT_EQ(settings.port, 1);
    StorePortSettings(settings);  // nowhere to store: nothing happens
}
