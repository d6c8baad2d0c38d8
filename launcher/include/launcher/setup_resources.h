// The setup program's resources: dialog template 102 (English), strings 1 and 2, icon 128 and
// bitmaps 129 and 130, all in the class library's resource table of the module that calls
// RegisterSetupResources (the program's start-up, or a test). Registering twice is harmless.
#pragma once

#include "platform/dialog_template.h"

#include <cstdint>
#include <vector>

namespace zendrik::launcher {

void RegisterSetupResources();

// The resource kind under which the 16 x 16 image of the application icon is kept beside
// the 32 x 32 one (AFX_RESOURCE_ICON).
inline constexpr const char* kSmallIconKind = "ICON_SMALL";

extern const DLGTEMPLATE kSetupDialogTemplate;

// The pictures as pixels (0xAARRGGBB, rows top to bottom), drawn in the 16 colours of the
// classic palette; the icon's corners are transparent.
struct PixelArt {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};
PixelArt DrawApplicationIcon(int size);  // 32 or 16
PixelArt DrawDiscPicture();              // bitmap 130
PixelArt DrawMakerPicture();             // bitmap 129

}  // namespace zendrik::launcher
