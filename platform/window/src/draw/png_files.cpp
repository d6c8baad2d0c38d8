// PNG pictures through libpng's simplified interface: desktop pictures to files, and PNG data
// (a module's icon and bitmap resources) to pixels and back.
#include "draw/png_codec.h"

#include <png.h>

#include <cerrno>

namespace zendrik::window {

// Returns pixels with their alpha intact; callers that want 0x00RRGGBB clear it themselves. Width
// and height are written only on success, but `argb` may already be resized when the read fails.
bool decodePng(const void* data, std::size_t size, int& width, int& height, std::vector<std::uint32_t>& argb)
{
    png_image image {};
    // libpng refuses a png_image whose version field is not set, and the rest must start zeroed.
    image.version = PNG_IMAGE_VERSION;
    if (!data || !png_image_begin_read_from_memory(&image, data, size))
        return false;
    // Set after the header is read, because that step fills in the file's own format. Changing it
    // makes libpng convert palette, grey or RGB input to four bytes a pixel.
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    argb.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    if (!png_image_finish_read(&image, nullptr, argb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

// An empty result means failure. The pixel count must match the dimensions exactly, since libpng
// is given only a pointer and would read width x height words from it.
std::vector<unsigned char> encodePng(int width, int height, const std::vector<std::uint32_t>& argb)
{
    std::vector<unsigned char> bytes;
    if (width <= 0 || height <= 0 || argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return bytes;
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    png_alloc_size_t size = 0;
    // This first pass only asks how many bytes the PNG needs; the second writes them and reports
    // the size used, to which the vector is then trimmed.
    if (!png_image_write_get_memory_size(image, size, 0, argb.data(), 0, nullptr))
        return bytes;
    bytes.resize(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, argb.data(), 0, nullptr))
        bytes.resize(size);
    else
        bytes.clear();
    return bytes;
}

}  // namespace zendrik::window

namespace zendrik::window {

bool savePng(const Picture& picture, const std::string& path)
{
    if (picture.width <= 0 || picture.height <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Picture pixels carry 0 in the top byte, which a PNG would take as fully transparent, so a
    // copy with alpha 255 is written.
    std::vector<std::uint32_t> opaque(picture.pixels.size());
    for (std::size_t i = 0; i < opaque.size(); ++i)
        opaque[i] = picture.pixels[i] | 0xFF000000u;
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_BGRA;
    // Cleared so that a nonzero value afterwards comes from this call. If it is still 0 the
    // failure was not a system error, and a general code is set.
    errno = 0;
    if (!png_image_write_to_file(&image, path.c_str(), 0, opaque.data(), 0, nullptr)) {
        if (errno)
            zendrik::base::setLastErrorFromErrno(errno);
        else
            SetLastError(ERROR_CANTWRITE);
        return false;
    }
    return true;
}

bool loadPng(const std::string& path, Picture& picture)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    errno = 0;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        if (errno)
            zendrik::base::setLastErrorFromErrno(errno);
        else
            SetLastError(ERROR_BAD_FORMAT);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    // Read into a local vector, so `picture` keeps its old contents when decoding fails.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        SetLastError(ERROR_BAD_FORMAT);
        return false;
    }
    for (auto& p : pixels)
        p &= 0x00FFFFFF;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels = std::move(pixels);
    return true;
}

}  // namespace zendrik::window
