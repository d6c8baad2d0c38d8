// The same windows at 100 % and 200 %, each scale in a process of its own (the scale is read
// once per process): sizes grow by the factor, and text at 200 % is drawn from the font at
// twice the pixel size, not stretched from the 100 % picture.
#include "platform/window/pictures.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

using zendrik::window::Picture;

struct Shown {
    std::map<std::string, std::pair<int, int>> clients;
    std::string folder;
};

Shown showAt(const char* scale)
{
    Shown shown;
    shown.folder = testsupport::artifactDirectory() + "/scale_" + scale;
    std::filesystem::create_directories(shown.folder);
    const testsupport::ProgramResult result = testsupport::runProgram(
        "/usr/bin/env", {"-u", "DISPLAY", "-u", "LC_ALL", "-u", "GDK_SCALE", "-u", "QT_SCALE_FACTOR", "LANG=en_US.UTF-8",
                         "ZENDRIK_DESKTOP=headless", std::string("ZENDRIK_SCALE=") + scale, SCALED_WINDOWS_CHILD, shown.folder});
    EXPECT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::string name;
    int width = 0, height = 0;
    while (lines >> name >> width >> height)
        shown.clients[name] = {width, height};
    return shown;
}

Picture load(const Shown& shown, const std::string& name)
{
    Picture picture;
    EXPECT_TRUE(zendrik::window::loadPng(shown.folder + "/" + name + ".png", picture)) << name;
    return picture;
}

// Whether every aligned 2 x 2 block of `p` is one colour, as in a picture stretched twice.
bool madeOfPairs(const Picture& p)
{
    for (int y = 0; y + 1 < p.height; y += 2)
        for (int x = 0; x + 1 < p.width; x += 2)
            if (p.at(x + 1, y) != p.at(x, y) || p.at(x, y + 1) != p.at(x, y) || p.at(x + 1, y + 1) != p.at(x, y))
                return false;
    return true;
}

Picture stretchedTwice(const Picture& p)
{
    Picture big;
    big.width = p.width * 2;
    big.height = p.height * 2;
    big.pixels.resize(static_cast<std::size_t>(big.width) * big.height);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            big.pixels[static_cast<std::size_t>(y) * big.width + x] = p.at(x / 2, y / 2);
    return big;
}

// How many rows of the area hold a pixel of the ink.
int textRows(const Picture& p, int top, int bottom, int left, int right, std::uint32_t ink)
{
    int rows = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (p.at(x, y) == ink) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

TEST(ScaledPictures, SizesGrowByTheFactorAndTextIsDrawnNotStretched)
{
    const Shown normal = showAt("1");
    const Shown twice = showAt("2");
    ASSERT_EQ(normal.clients.size(), 3u);
    ASSERT_EQ(twice.clients.size(), 3u);
    for (const auto& [name, size] : normal.clients) {
        SCOPED_TRACE(name);
        const auto [width, height] = twice.clients.at(name);
        EXPECT_NEAR(width, 2.0 * size.first, 0.03 * 2.0 * size.first);
        EXPECT_NEAR(height, 2.0 * size.second, 0.03 * 2.0 * size.second);
        const Picture small = load(normal, name);
        const Picture big = load(twice, name);
        EXPECT_NEAR(big.width, 2.0 * small.width, 0.03 * 2.0 * small.width);
        EXPECT_NEAR(big.height, 2.0 * small.height, 0.03 * 2.0 * small.height);
        // Drawn at its size: not the 100 % picture stretched, nor any picture stretched.
        if (big.width == 2 * small.width && big.height == 2 * small.height) {
            EXPECT_NE(big.pixels, stretchedTwice(small).pixels);
        }
        EXPECT_FALSE(madeOfPairs(big));
    }
    // The caption's white text on the active caption: twice as many rows at 200 %, within a
    // row for the hinting of each size.
    const Picture small = load(normal, "parameter_dialog");
    const Picture big = load(twice, "parameter_dialog");
    const std::uint32_t white = 0xFFFFFFu;
    const int smallRows = textRows(small, 3, 21, 5, small.width / 2, white);
    const int bigRows = textRows(big, 6, 42, 10, big.width / 2, white);
    EXPECT_GE(smallRows, 8);
    EXPECT_NEAR(bigRows, 2 * smallRows, 2);
}

}  // namespace
