#include "draw/surface.h"

#include <algorithm>

namespace zendrik::window {

Surface::Surface(int width, int height, std::uint32_t fill)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_pixels(static_cast<std::size_t>(m_width) * m_height, fill)
{
}

void Surface::resize(int width, int height, std::uint32_t fill)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_width && height == m_height)
        return;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, fill);
    int w = std::min(width, m_width), h = std::min(height, m_height);
    for (int y = 0; y < h; ++y)
        std::copy_n(row(y), w, pixels.data() + static_cast<std::size_t>(y) * width);
    m_pixels.swap(pixels);
    m_width = width;
    m_height = height;
}

Picture Surface::picture() const
{
    std::lock_guard lock(m_mutex);
    Picture p;
    p.width = m_width;
    p.height = m_height;
    p.pixels = m_pixels;
    return p;
}

}  // namespace zendrik::window
