// What the X11 tests ask of the X server besides real input (which xdotool gives): wait for a
// window manager, find a window by its title, where it is, a close request as a window
// manager's close box sends it, and a window's picture straight from the server as PNG.
//
//   x11-test-tool wait-wm
//   x11-test-tool find TITLE                 prints the ids of such windows on the screen
//   x11-test-tool geometry WINDOW            prints "x y width height" (root coordinates)
//   x11-test-tool close WINDOW               WM_DELETE_WINDOW, or _NET_CLOSE_WINDOW with a WM
//   x11-test-tool shot WINDOW FILE.png
//   x11-test-tool framed WINDOW FILE.png     with the window manager's frame, as on the screen
//   x11-test-tool count FILE.png RRGGBB       prints how many pixels have that colour
//   x11-test-tool frame-extents WINDOW       prints the window manager's "left right top bottom"
//   x11-test-tool text-width TEXT PIXELS     prints TEXT's width in the bold caption font at an
//                                            em of PIXELS (the stand-in for title fonts)
//   x11-test-tool resources TEXT             sets the root window's RESOURCE_MANAGER, as xrdb does
//   x11-test-tool compare BIG.png SMALL.png X Y
//                                            whether SMALL equals BIG's part at (X, Y)
//
// DISPLAY names the server; the exit status is 0 on success.
#include "platform/window.h"
#include "platform/window/pictures.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* g_connection = nullptr;
xcb_screen_t* g_screen = nullptr;

xcb_atom_t atom(const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(g_connection, xcb_intern_atom(g_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(g_connection, xcb_get_property(g_connection, 0, window, name, type, 0, 1 << 16), nullptr);
    std::string value;
    if (reply)
        value.assign(static_cast<const char*>(xcb_get_property_value(reply)), static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return value;
}

bool windowManagerRunning()
{
    return property(g_screen->root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).size() >= 4;
}

void findTitled(xcb_window_t window, const std::string& title, xcb_atom_t netName, xcb_atom_t utf8, std::vector<xcb_window_t>& found)
{
    if (property(window, netName, utf8) == title || property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == title) {
        // Only a window that is on the screen takes input: one still being mapped (or placed by
        // a window manager) would lose a click.
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(g_connection, xcb_get_window_attributes(g_connection, window), nullptr);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            found.push_back(window);
        std::free(attributes);
    }
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(g_connection, xcb_query_tree(g_connection, window), nullptr);
    if (!tree)
        return;
    xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        findTitled(children[i], title, netName, utf8, found);
    std::free(tree);
}

int waitForWindowManager()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (windowManagerRunning())
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 1;
}

int geometry(xcb_window_t window)
{
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(g_connection, xcb_get_geometry(g_connection, window), nullptr);
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(g_connection, xcb_translate_coordinates(g_connection, window, g_screen->root, 0, 0), nullptr);
    if (!g || !t) {
        std::free(g);
        std::free(t);
        return 1;
    }
    std::printf("%d %d %d %d\n", t->dst_x, t->dst_y, g->width, g->height);
    std::free(g);
    std::free(t);
    return 0;
}

int closeWindow(xcb_window_t window)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    if (windowManagerRunning()) {
        // The window manager's own close, as its close box does it.
        event.window = window;
        event.type = atom("_NET_CLOSE_WINDOW");
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = 2;  // from a pager or a user's tool
        xcb_send_event(g_connection, 0, g_screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    } else {
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(g_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    }
    xcb_flush(g_connection);
    return 0;
}

// The window's ancestor that is a child of the root: the window manager's frame, if any.
xcb_window_t frameOf(xcb_window_t window)
{
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(g_connection, xcb_query_tree(g_connection, window), nullptr);
        if (!tree)
            return window;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == g_screen->root || parent == XCB_WINDOW_NONE)
            return window;
        window = parent;
    }
}

int shot(xcb_window_t window, const char* path)
{
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(g_connection, xcb_get_geometry(g_connection, window), nullptr);
    if (!g)
        return 1;
    const int width = g->width, height = g->height;
    std::free(g);
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        g_connection, xcb_get_image(g_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<std::uint16_t>(width),
                                    static_cast<std::uint16_t>(height), ~0u),
        nullptr);
    if (!image)
        return 1;
    zendrik::window::Picture picture;
    picture.width = width;
    picture.height = height;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image));
    if (static_cast<std::size_t>(xcb_get_image_data_length(image)) < static_cast<std::size_t>(width) * height * 4) {
        std::free(image);
        return 1;
    }
    picture.pixels.reserve(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i)
        picture.pixels.push_back(pixels[i] & 0x00FFFFFF);
    std::free(image);
    return zendrik::window::savePng(picture, path) ? 0 : 1;
}

int countColour(const char* path, const char* colour)
{
    zendrik::window::Picture picture;
    if (!zendrik::window::loadPng(path, picture))
        return 1;
    const std::uint32_t wanted = static_cast<std::uint32_t>(std::strtoul(colour, nullptr, 16));
    std::size_t n = 0;
    for (std::uint32_t p : picture.pixels)
        n += (p & 0x00FFFFFF) == wanted;
    std::printf("%zu\n", n);
    return 0;
}

int compare(const char* bigPath, const char* smallPath, int x, int y)
{
    zendrik::window::Picture big, small;
    if (!zendrik::window::loadPng(bigPath, big) || !zendrik::window::loadPng(smallPath, small))
        return 2;
    if (x < 0 || y < 0 || x + small.width > big.width || y + small.height > big.height) {
        std::printf("%dx%d at %d,%d does not fit in %dx%d\n", small.width, small.height, x, y, big.width, big.height);
        return 1;
    }
    std::size_t differ = 0;
    for (int row = 0; row < small.height; ++row)
        for (int col = 0; col < small.width; ++col)
            differ += (small.at(col, row) & 0x00FFFFFF) != (big.at(x + col, y + row) & 0x00FFFFFF);
    std::printf("%zu pixels differ\n", differ);
    return differ == 0 ? 0 : 1;
}

int frameExtents(xcb_window_t window)
{
    const std::string value = property(window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (value.size() != 16)
        return 1;
    std::uint32_t e[4];
    std::memcpy(e, value.data(), sizeof e);
    std::printf("%u %u %u %u\n", e[0], e[1], e[2], e[3]);
    return 0;
}

int textWidth(const char* text, int pixels)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(-pixels, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    const bool ok = GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    std::printf("%d\n", static_cast<int>(size.cx));
    return ok ? 0 : 1;
}

int setResources(const char* text)
{
    xcb_change_property(g_connection, XCB_PROP_MODE_REPLACE, g_screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(std::strlen(text)), text);
    return 0;
}

xcb_window_t windowArgument(const char* text)
{
    return static_cast<xcb_window_t>(std::strtoul(text, nullptr, 0));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string command = argv[1];
    if (command == "count" && argc == 4)
        return countColour(argv[2], argv[3]);
    if (command == "text-width" && argc == 4)
        return textWidth(argv[2], std::atoi(argv[3]));
    if (command == "compare" && argc == 6)
        return compare(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    int screenNumber = 0;
    g_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(g_connection))
        return 3;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(g_connection));
    for (; screenNumber > 0 && it.rem; --screenNumber)
        xcb_screen_next(&it);
    g_screen = it.data;
    const std::string verb = argv[1];
    int status = 2;
    if (verb == "wait-wm") {
        status = waitForWindowManager();
    } else if (verb == "find" && argc == 3) {
        std::vector<xcb_window_t> found;
        findTitled(g_screen->root, argv[2], atom("_NET_WM_NAME"), atom("UTF8_STRING"), found);
        for (xcb_window_t w : found)
            std::printf("0x%x\n", w);
        status = found.empty() ? 1 : 0;
    } else if (verb == "geometry" && argc == 3) {
        status = geometry(windowArgument(argv[2]));
    } else if (verb == "close" && argc == 3) {
        status = closeWindow(windowArgument(argv[2]));
    } else if (verb == "framed" && argc == 4) {
        status = shot(frameOf(windowArgument(argv[2])), argv[3]);
    } else if (verb == "frame-extents" && argc == 3) {
        status = frameExtents(windowArgument(argv[2]));
    } else if (verb == "resources" && argc == 3) {
        status = setResources(argv[2]);
    } else if (verb == "shot" && argc == 4) {
        status = shot(windowArgument(argv[2]), argv[3]);
    }
    // A round trip before leaving: the server has then carried out every request sent above,
    // which a bare disconnect does not promise under load.
    std::free(xcb_get_input_focus_reply(g_connection, xcb_get_input_focus(g_connection), nullptr));
    xcb_disconnect(g_connection);
    return status;
}
