// Which name the port monitor reopens a returning device by: its by-id link when one points
// at the mapped node, else the mapped path. Real files and links in a temporary folder.
#include "stable_device.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

using zendrik::portmon::stableDeviceName;

TEST(StableDeviceName, PrefersTheByIdLink)
{
    testsupport::TempDir dir;
    dir.write("dev/ttyUSB0", "");
    dir.write("dev/ttyUSB1", "");
    dir.mkdir("by-id");
    const std::string byId = dir.file("by-id");
    ASSERT_EQ(symlink("../dev/ttyUSB1", (byId + "/usb-Other-port0").c_str()), 0);
    ASSERT_EQ(symlink("../dev/ttyUSB0", (byId + "/usb-Maker_Cable-port0").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("dev/ttyUSB0").c_str(), dir.file("mylink").c_str()), 0);

    const struct {
        std::string mapped;
        std::string stable;
    } rows[] = {
        { dir.file("dev/ttyUSB0"), byId + "/usb-Maker_Cable-port0" },
        { dir.file("mylink"), byId + "/usb-Maker_Cable-port0" },  // through another link
        { byId + "/usb-Other-port0", byId + "/usb-Other-port0" },
        { dir.file("dev/ttyUSB7"), dir.file("dev/ttyUSB7") },  // missing: kept as it is
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mapped);
        EXPECT_EQ(stableDeviceName(row.mapped, byId), row.stable);
    }
    EXPECT_EQ(stableDeviceName(dir.file("dev/ttyUSB0"), dir.file("no-such-folder")), dir.file("dev/ttyUSB0"));
}
