// A pixel surface: 0x00RRGGBB pixels, one per top-level window (its whole window rectangle)
// and one per memory bitmap. The renderer locks it per drawing call; presenters read it.
#pragma once

#include "platform/window.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zendrik::window {

class Surface {
public:
    Surface(int width, int height, std::uint32_t fill);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Keeps the pixels that still fit; new ones get `fill`. Caller holds mutex().
    void resize(int width, int height, std::uint32_t fill);
    std::uint32_t* row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    const std::uint32_t* row(int y) const { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    std::mutex& mutex() const { return m_mutex; }
    Picture picture() const;  // takes the mutex

    // Rectangles drawn since a presenter last took them, so a display gets only what changed.
    // Caller holds mutex().
    void touch(const RECT& rect);
    std::vector<RECT> takeChanges();
    // Grows whenever any surface is drawn on; a presenter skips its scan while it stands still.
    static std::uint64_t changeCount() { return s_changes.load(std::memory_order_relaxed); }

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
    std::vector<RECT> m_changed;
    mutable std::mutex m_mutex;
    static inline std::atomic<std::uint64_t> s_changes { 0 };
};

inline std::uint32_t pixelOf(COLORREF c)
{
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

inline COLORREF colourOf(std::uint32_t p)
{
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

}  // namespace zendrik::window
