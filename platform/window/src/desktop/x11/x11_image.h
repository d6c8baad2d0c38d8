// Pushing a window's pixels to its X window: through a shared-memory segment when the server
// offers MIT-SHM for this client, else with put-image requests cut under the request size limit.
#pragma once

#include "draw/surface.h"

#include <cstddef>
#include <cstdint>
#include <xcb/xcb.h>
#include <xcb/shm.h>

namespace zendrik::window {

// The shared segment of one window, as large as its X window.
struct ShmImage {
    xcb_shm_seg_t segment = 0;
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

class ImagePusher {
public:
    void setUp(xcb_connection_t* connection, xcb_drawable_t root, std::uint8_t depth, bool swapBytes);
    // Copies `from` (surface coordinates) of the surface to (x, y) of the window. The caller
    // holds the surface's mutex.
    void push(xcb_window_t window, ShmImage& shm, int windowWidth, int windowHeight, const Surface& surface,
              const RECT& from, int x, int y);
    void release(ShmImage& shm);

private:
    bool attach(ShmImage& shm, int width, int height);
    void copyRows(std::uint32_t* to, std::size_t toStride, const Surface& surface, const RECT& from);

    xcb_connection_t* m_connection = nullptr;
    xcb_gcontext_t m_gc = 0;
    std::uint8_t m_depth = 24;
    bool m_swap = false;
    bool m_shm = false;
    std::size_t m_maxRequestBytes = 0;
};

}  // namespace zendrik::window
