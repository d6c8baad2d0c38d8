// The launcher's resources without any window: the pictures' sizes and palette, and the
// minimised dialog's icon on a recording device context.
#include "launcher/setup_dlg.h"
#include "launcher/setup_resources.h"

#include <gtest/gtest.h>

#include <set>

using namespace zendrik::launcher;

namespace {

bool inClassicPalette(std::uint32_t rgb)
{
    static const std::set<std::uint32_t> palette{0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                                 0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                                 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return palette.count(rgb) != 0;
}

TEST(SetupPictures, HaveTheirSizesAndUseOnlyTheSixteenClassicColours)
{
    struct Case {
        const char* name;
        PixelArt art;
        int width;
        int height;
        bool transparentCorners;
    };
    const Case cases[] = {
        {"icon 32", DrawApplicationIcon(32), 32, 32, true},
        {"icon 16", DrawApplicationIcon(16), 16, 16, true},
        {"bitmap 130", DrawDiscPicture(), 70, 70, false},
        {"bitmap 129", DrawMakerPicture(), 71, 19, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.art.width, c.width);
        ASSERT_EQ(c.art.height, c.height);
        ASSERT_EQ(c.art.argb.size(), static_cast<std::size_t>(c.width * c.height));
        std::set<std::uint32_t> used;
        for (std::uint32_t pixel : c.art.argb) {
            const std::uint32_t alpha = pixel >> 24;
            ASSERT_TRUE(alpha == 0 || alpha == 0xFF) << std::hex << pixel;
            if (alpha)
                used.insert(pixel & 0xFFFFFF);
        }
        for (std::uint32_t rgb : used)
            EXPECT_TRUE(inClassicPalette(rgb)) << std::hex << rgb;
        EXPECT_GE(used.size(), 4u) << "a picture, not a plain area";
        EXPECT_EQ((c.art.argb.front() >> 24) == 0, c.transparentCorners);
    }
}

// The icon stands at ((width - 32 + 1) / 2, (height - 32 + 1) / 2) on an erased background.
TEST(SetupDialogPaint, DrawsTheIconCentredWhileMinimised)
{
    struct Case {
        RECT client;
        int x;
        int y;
    };
    const Case cases[] = {
        {{0, 0, 160, 32}, 64, 0},
        {{0, 0, 161, 33}, 65, 1},
        {{0, 0, 36, 35}, 2, 2},
        {{0, 0, 20, 10}, -5, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client.right);
        CRecordingDC dc;
        DrawMinimisedIcon(dc, c.client, reinterpret_cast<HICON>(1));
        ASSERT_EQ(dc.calls.size(), 2u);
        EXPECT_EQ(dc.calls[0].kind, CRecordingDC::Kind::Fill);
        EXPECT_EQ(dc.calls[0].rect.right, c.client.right);
        EXPECT_EQ(dc.calls[0].rect.bottom, c.client.bottom);
        EXPECT_EQ(dc.calls[0].colour, GetSysColor(COLOR_3DFACE));
        EXPECT_EQ(dc.calls[1].kind, CRecordingDC::Kind::Icon);
        EXPECT_EQ(dc.calls[1].x, c.x);
        EXPECT_EQ(dc.calls[1].y, c.y);
    }
}

}  // namespace
