/*
 * Stores the pixels and keeps a short list of the rectangles changed since they were last taken.
 * Drawing code calls touch after or before writing, and a presenter empties the list with
 * takeChanges; both run under the surface's mutex, which the caller holds. picture() is different:
 * it locks the mutex itself and returns a full copy.
 */
#include "draw/surface.h"

#include <algorithm>

namespace zendrik::window {

// Negative sizes become 0. The pixel count uses the clamped members, which are declared before
// m_pixels and so are initialised first.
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
    // row() still works with the old width here, so the members may change only after this copy.
    for (int y = 0; y < h; ++y)
        std::copy_n(row(y), w, pixels.data() + static_cast<std::size_t>(y) * width);
    m_pixels.swap(pixels);
    m_width = width;
    m_height = height;
    // Old rectangles refer to the former size and are dropped. The touch that follows covers
    // everything, and must come after the new size is set because it trims to it.
    m_changed.clear();
    touch(RECT { 0, 0, width, height });
}

void Surface::touch(const RECT& rect)
{
    constexpr std::size_t kMostChanges = 16;
    RECT r { std::max(rect.left, LONG { 0 }), std::max(rect.top, LONG { 0 }), std::min(rect.right, static_cast<LONG>(m_width)),
             std::min(rect.bottom, static_cast<LONG>(m_height)) };
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    s_changes.fetch_add(1, std::memory_order_relaxed);
    for (RECT& c : m_changed) {
        // Overlapping or touching rectangles fold into one: a line of text drawn glyph by
        // glyph is one push.
        if (r.left <= c.right && c.left <= r.right && r.top <= c.bottom && c.top <= r.bottom) {
            c = RECT { std::min(c.left, r.left), std::min(c.top, r.top), std::max(c.right, r.right), std::max(c.bottom, r.bottom) };
            return;
        }
    }
    // Once 16 separate rectangles are held, the next one merges them all into a single bounding
    // box, so the list stays short.
    if (m_changed.size() < kMostChanges) {
        m_changed.push_back(r);
        return;
    }
    for (const RECT& c : m_changed)
        r = RECT { std::min(c.left, r.left), std::min(c.top, r.top), std::max(c.right, r.right), std::max(c.bottom, r.bottom) };
    m_changed.assign(1, r);
}

std::vector<RECT> Surface::takeChanges()
{
    std::vector<RECT> taken;
    taken.swap(m_changed);
    return taken;
}

// The mutex is not recursive, so calling this with it already held would deadlock.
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
