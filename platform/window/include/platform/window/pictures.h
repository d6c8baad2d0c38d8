// Pictures as plain pixels, and PNG: files (libpng) and the PNG data that is the resource form of
// bitmaps and icons on this platform.
#pragma once

#include "platform/window/export.h"

#include "platform/window/types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zendrik::window {

// A picture: 0x00RRGGBB pixels, row after row, top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
// COLORREF (0x00BBGGRR) of a picture's pixel.
inline COLORREF colourAt(const Picture& picture, int x, int y)
{
    std::uint32_t p = picture.at(x, y);
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

// PNG files (libpng). false with the last error set on failure.
ZWINDOW_API bool savePng(const Picture& picture, const std::string& path);
ZWINDOW_API bool loadPng(const std::string& path, Picture& picture);

// A bitmap from PNG data, the resource form of pictures on this platform (for static
// controls and memory DCs); null with ERROR_BAD_FORMAT when the data is no PNG.
ZWINDOW_API HBITMAP createBitmapFromPng(const void* data, std::size_t size);
// PNG data of 0xAARRGGBB pixels, row after row, alpha kept (the resource form of an icon);
// empty when the size does not match the pixels or the encoder fails.
ZWINDOW_API std::vector<unsigned char> encodePng(int width, int height, const std::vector<std::uint32_t>& argb);

}  // namespace zendrik::window
