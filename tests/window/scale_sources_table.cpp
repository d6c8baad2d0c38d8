// Where the display scale comes from: the environment and the display's resource database,
// without any display.
#include "model/display_scale.h"

#include <gtest/gtest.h>

using zendrik::window::chooseScale;
using zendrik::window::ScaleSources;
using zendrik::window::xftDpiIn;

namespace {

struct Case {
    const char* name;
    const char* zendrik;
    const char* resources;
    const char* gdk;
    const char* qt;
    int dpi;
    const char* source;
    const char* ignored;
};

TEST(ScaleSources, PrecedenceFractionsAndBadValues)
{
    const Case cases[] = {
        { "nothing set", nullptr, "", nullptr, nullptr, 96, "", "" },
        { "Xft.dpi 192", nullptr, "Xft.dpi:\t192\n", nullptr, nullptr, 192, "Xft.dpi=192", "" },
        { "Xft.dpi among others, no final newline", nullptr, "Xcursor.size: 48\nXft.antialias:\t1\nXft.dpi: 144", nullptr, nullptr,
          144, "Xft.dpi=144", "" },
        { "fractional Xft.dpi", nullptr, "Xft.dpi: 120.0\n", nullptr, nullptr, 120, "Xft.dpi=120.0", "" },
        { "later Xft.dpi wins", nullptr, "Xft.dpi: 96\nXft.dpi: 168\n", nullptr, nullptr, 168, "Xft.dpi=168", "" },
        { "a similar name is not Xft.dpi", nullptr, "Xft.dpix: 192\nmy.Xft.dpi: 192\n", nullptr, nullptr, 96, "", "" },
        { "ZENDRIK_SCALE overrides everything", "1.5", "Xft.dpi: 192\n", "2", "3", 144, "ZENDRIK_SCALE=1.5", "" },
        { "ZENDRIK_SCALE 1.25 1.75 3", "1.75", "", nullptr, nullptr, 168, "ZENDRIK_SCALE=1.75", "" },
        { "ZENDRIK_SCALE 3", " 3 ", "", nullptr, nullptr, 288, "ZENDRIK_SCALE=3", "" },
        { "Xft.dpi before GDK_SCALE", nullptr, "Xft.dpi: 144\n", "2", nullptr, 144, "Xft.dpi=144", "" },
        { "GDK_SCALE before QT_SCALE_FACTOR", nullptr, "", "2", "1.25", 192, "GDK_SCALE=2", "" },
        { "QT_SCALE_FACTOR last", nullptr, "", nullptr, "1.25", 120, "QT_SCALE_FACTOR=1.25", "" },
        { "bad ZENDRIK_SCALE falls through", "2x", "Xft.dpi: 192\n", nullptr, nullptr, 192, "Xft.dpi=192", "ZENDRIK_SCALE=2x" },
        { "out of range and odd forms", "0", "Xft.dpi: 1000\n", "-2", "inf", 96, "",
          "ZENDRIK_SCALE=0, Xft.dpi=1000, GDK_SCALE=-2, QT_SCALE_FACTOR=inf" },
        { "hex, exponent and two points", "0x2", "Xft.dpi: 1e2\n", "1.2.5", "", 96, "",
          "ZENDRIK_SCALE=0x2, Xft.dpi=1e2, GDK_SCALE=1.2.5" },
        { "empty ZENDRIK_SCALE is not set", "", "", nullptr, "2", 192, "QT_SCALE_FACTOR=2", "" },
        { "edges of the range", "4", "", nullptr, nullptr, 384, "ZENDRIK_SCALE=4", "" },
        { "below the range", "0.4", "", "0.5", nullptr, 48, "GDK_SCALE=0.5", "ZENDRIK_SCALE=0.4" },
        { "a comma is no decimal point", "1,5", "", nullptr, nullptr, 96, "", "ZENDRIK_SCALE=1,5" },
        { "a long value is named by its start", nullptr, "Xft.dpi: 1234567890123456789012345678901234567890\n", nullptr, nullptr, 96, "",
          "Xft.dpi=12345678901234567890123456789012" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScaleSources sources;
        sources.zendrikScale = c.zendrik;
        sources.resources = c.resources;
        sources.gdkScale = c.gdk;
        sources.qtScaleFactor = c.qt;
        const auto choice = chooseScale(sources);
        EXPECT_EQ(choice.dpi, c.dpi);
        EXPECT_EQ(choice.source, c.source);
        EXPECT_EQ(choice.ignored, c.ignored);
    }
}

TEST(ScaleSources, XftDpiInADatabase)
{
    EXPECT_EQ(xftDpiIn("Xft.dpi:192"), "192");
    EXPECT_EQ(xftDpiIn("  Xft.dpi  :  144  \r\n"), "144");
    EXPECT_FALSE(xftDpiIn("Xft.dpi 192\n").has_value());
    EXPECT_FALSE(xftDpiIn("").has_value());
}

}  // namespace
