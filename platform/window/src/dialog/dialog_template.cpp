#include "platform/dialog_template.h"

#include <cstdlib>

namespace zendrik::window {
namespace {

std::string_view firstSet(std::string_view a, std::string_view b, std::string_view c)
{
    for (std::string_view v : {a, b, c}) {
        if (!v.empty())
            return v;
    }
    return {};
}

std::string_view env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

}  // namespace

LANGID userLanguageFromLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang)
{
    const std::string_view locale = firstSet(lcAll, lcMessages, lang);
    const bool german = locale.size() >= 2 && (locale[0] == 'd' || locale[0] == 'D') &&
                        (locale[1] == 'e' || locale[1] == 'E') &&
                        (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@' ||
                         locale[2] == '-');
    return german ? LANGID_GERMAN : LANGID_ENGLISH;
}

LANGID userLanguage() { return userLanguageFromLocale(env("LC_ALL"), env("LC_MESSAGES"), env("LANG")); }

BaseUnits baseUnitsFromLetterExtent(int extentOf52Letters, int fontHeight)
{
    return {(extentOf52Letters / 26 + 1) / 2, fontHeight};
}

int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const long long magnitude = (std::llabs(product) + half) / std::llabs(c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

PixelRect dialogUnitsToPixels(int x, int y, int cx, int cy, BaseUnits units)
{
    // Position and size are scaled each on its own, as the platform creates dialog controls.
    return {mulDiv(x, units.cx, 4), mulDiv(y, units.cy, 8), mulDiv(cx, units.cx, 4), mulDiv(cy, units.cy, 8)};
}

DialogLayout layOutDialog(const DLGTEMPLATE& dialog, BaseUnits units)
{
    DialogLayout layout;
    layout.client = dialogUnitsToPixels(dialog.x, dialog.y, dialog.cx, dialog.cy, units);
    layout.controls.reserve(dialog.items.size());
    for (const DLGITEMTEMPLATE& item : dialog.items)
        layout.controls.push_back(dialogUnitsToPixels(item.x, item.y, item.cx, item.cy, units));
    return layout;
}

PixelRect centreIn(int windowWidth, int windowHeight, int areaWidth, int areaHeight)
{
    const int x = (areaWidth - windowWidth) / 2;
    const int y = (areaHeight - windowHeight) / 2;
    return {x < 0 ? 0 : x, y < 0 ? 0 : y, windowWidth, windowHeight};
}

}  // namespace zendrik::window
