// Template arithmetic and the choice of the template language, without any window.
#include "platform/dialog_template.h"

#include <gtest/gtest.h>

using namespace zendrik::window;

TEST(DialogTemplate, UserLanguageFollowsTheLocaleVariablesInPosixOrder)
{
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        LANGID expected;
    };
    const Case cases[] = {
        {"", "", "", LANGID_ENGLISH},
        {"", "", "C", LANGID_ENGLISH},
        {"", "", "de_DE.UTF-8", LANGID_GERMAN},
        {"", "", "de_AT", LANGID_GERMAN},
        {"", "", "de", LANGID_GERMAN},
        {"", "", "de@euro", LANGID_GERMAN},
        {"", "", "en_US.UTF-8", LANGID_ENGLISH},
        {"", "", "fr_FR", LANGID_ENGLISH},
        {"", "", "dev", LANGID_ENGLISH},
        {"", "de_CH.UTF-8", "en_GB", LANGID_GERMAN},
        {"", "en_US", "de_DE", LANGID_ENGLISH},
        {"C", "de_DE", "de_DE", LANGID_ENGLISH},
        {"de_DE", "en_US", "en_US", LANGID_GERMAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll) + "|" + c.lcMessages + "|" + c.lang);
        EXPECT_EQ(userLanguageFromLocale(c.lcAll, c.lcMessages, c.lang), c.expected);
    }
}

TEST(DialogTemplate, MulDivRoundsHalvesAwayFromZero)
{
    const int cases[][4] = {{10, 6, 4, 15}, {5, 6, 4, 8}, {1, 6, 4, 2}, {3, 13, 8, 5},
                            {-5, 6, 4, -8}, {7, 1, -2, -4}, {0, 5, 3, 0}, {1, 1, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << "*" << c[1] << "/" << c[2]);
        EXPECT_EQ(mulDiv(c[0], c[1], c[2]), c[3]);
    }
}

TEST(DialogTemplate, BaseUnitsComeFromTheAverageLetterWidth)
{
    EXPECT_EQ(baseUnitsFromLetterExtent(52 * 6, 13).cx, 6);
    EXPECT_EQ(baseUnitsFromLetterExtent(287, 13).cx, 6);   // 5.52 rounds up
    EXPECT_EQ(baseUnitsFromLetterExtent(285, 13).cx, 5);   // 5.48 rounds down
    EXPECT_EQ(baseUnitsFromLetterExtent(285, 13).cy, 13);
}

TEST(DialogTemplate, LayoutScalesEachRectangleByTheBaseUnits)
{
    static const DLGITEMTEMPLATE items[] = {
        {"BUTTON", 1, "OK", 0, 0, 190, 20, 50, 14},
        {"STATIC", -1, "", 0, 0, 5, 30, 175, 8},
    };
    const DLGTEMPLATE dialog{0, 0, 0, 0, 262, 210, "", "MS Sans Serif", 8, items};
    const DialogLayout layout = layOutDialog(dialog, {6, 13});
    EXPECT_EQ(layout.client, (PixelRect{0, 0, 393, 341}));
    ASSERT_EQ(layout.controls.size(), 2u);
    EXPECT_EQ(layout.controls[0], (PixelRect{285, 33, 75, 23}));
    EXPECT_EQ(layout.controls[1], (PixelRect{8, 49, 263, 13}));
}

TEST(DialogTemplate, CentringNeverLeavesTheArea)
{
    EXPECT_EQ(centreIn(200, 100, 1024, 768), (PixelRect{412, 334, 200, 100}));
    EXPECT_EQ(centreIn(2000, 100, 1024, 768), (PixelRect{0, 334, 2000, 100}));
}
