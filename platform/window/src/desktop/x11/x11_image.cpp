/*
 * Copies rectangles of a surface to an X window, by the fastest way the server allows. setUp() has
 * to run first: it makes the graphics context and finds out whether shared memory is offered.
 * push() then keeps a segment as large as the window, writes the pixels at their window position
 * and asks the server to copy them. When a segment cannot be had, shared memory is given up for
 * all windows and the pixels travel inside the requests.
 */
#include "desktop/x11/x11_image.h"

#include <algorithm>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>

namespace zendrik::window {

void ImagePusher::setUp(xcb_connection_t* connection, xcb_drawable_t root, std::uint8_t depth, bool swapBytes)
{
    m_connection = connection;
    m_depth = depth;
    m_swap = swapBytes;
    // The context is made on the root window, so it serves only windows of the root's depth on
    // that screen.
    m_gc = xcb_generate_id(connection);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection, m_gc, root, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    // The limit is reported in units of four bytes: 65535 units are 262140 bytes.
    m_maxRequestBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(connection)) * 4;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
    if (shm && shm->present) {
        // The protocol wants the version asked before the extension is used; no reply counts as no
        // shared memory.
        xcb_shm_query_version_reply_t* version = xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
        m_shm = version != nullptr;
        std::free(version);
    }
}

// `toStride` counts pixels, not bytes. `from` must lie inside the surface, since nothing is
// clipped here.
void ImagePusher::copyRows(std::uint32_t* to, std::size_t toStride, const Surface& surface, const RECT& from)
{
    const int width = from.right - from.left;
    for (int y = from.top; y < from.bottom; ++y) {
        const std::uint32_t* row = surface.row(y) + from.left;
        std::uint32_t* out = to + static_cast<std::size_t>(y - from.top) * toStride;
        if (m_swap)
            std::transform(row, row + width, out, [](std::uint32_t p) { return __builtin_bswap32(p); });
        else
            std::copy_n(row, width, out);
    }
}

// Gives up the old segment first, so after a failure `shm` is empty and holds nothing to release.
bool ImagePusher::attach(ShmImage& shm, int width, int height)
{
    release(shm);
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    xcb_shm_seg_t segment = xcb_generate_id(m_connection);
    // The checked request waits for the server's verdict. By the time the segment is marked for
    // removal below, the server has either attached it or refused.
    xcb_generic_error_t* error = xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, segment, static_cast<std::uint32_t>(id), 0));
    // Marked for removal at once: the segment goes when both sides have detached, even if this
    // process ends without cleaning up.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(address);
        return false;
    }
    shm.segment = segment;
    shm.pixels = static_cast<std::uint32_t*>(address);
    shm.width = width;
    shm.height = height;
    return true;
}

void ImagePusher::release(ShmImage& shm)
{
    // Null pixels mean no segment is held, so releasing twice does no harm.
    if (!shm.pixels)
        return;
    // The server works through requests in order, so copies asked for earlier are done before it
    // detaches.
    xcb_shm_detach(m_connection, shm.segment);
    shmdt(shm.pixels);
    shm = ShmImage {};
}

void ImagePusher::push(xcb_window_t window, ShmImage& shm, int windowWidth, int windowHeight, const Surface& surface,
                       const RECT& from, int x, int y)
{
    const int width = from.right - from.left;
    const int height = from.bottom - from.top;
    if (width <= 0 || height <= 0)
        return;
    if (m_shm && (shm.width != windowWidth || shm.height != windowHeight || !shm.pixels)) {
        // A server that cannot reach our memory (another machine) refuses the first segment.
        if (!attach(shm, windowWidth, windowHeight))
            m_shm = false;
    }
    // Also false when attaching has just failed; the same call then goes on to the put-image way,
    // and no pixels are lost.
    if (m_shm && shm.pixels && x + width <= shm.width && y + height <= shm.height) {
        // The segment mirrors the window, so source and target position in the request are the
        // same (x, y).
        copyRows(shm.pixels + static_cast<std::size_t>(y) * shm.width + x, static_cast<std::size_t>(shm.width), surface, from);
        xcb_shm_put_image(m_connection, window, m_gc, static_cast<std::uint16_t>(shm.width), static_cast<std::uint16_t>(shm.height),
                          static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), m_depth,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shm.segment, 0);
        return;
    }
    // Pieces of whole rows, each request under the server's limit (with room for its header).
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const std::size_t budget = m_maxRequestBytes > 64 ? m_maxRequestBytes - 64 : rowBytes;
    // With a limit of 262140 bytes the budget is 262076; a row 800 pixels wide takes 3200 bytes,
    // so 81 rows go in one piece and 600 rows need eight. At least one row is sent, so the loop
    // always advances.
    const int rowsPerPiece = std::max(1, static_cast<int>(budget / rowBytes));
    std::vector<std::uint32_t> piece;
    for (int top = from.top; top < from.bottom; top += rowsPerPiece) {
        const int rows = std::min(rowsPerPiece, static_cast<int>(from.bottom - top));
        piece.resize(static_cast<std::size_t>(width) * rows);
        copyRows(piece.data(), static_cast<std::size_t>(width), surface, RECT { from.left, top, from.right, top + rows });
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, m_gc, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(x), static_cast<std::int16_t>(y + top - from.top), 0,
                      m_depth, static_cast<std::uint32_t>(piece.size() * 4), reinterpret_cast<const std::uint8_t*>(piece.data()));
    }
}

}  // namespace zendrik::window
