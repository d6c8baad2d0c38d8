/*
 * Publishes a window's identity and appearance to the X server as properties, and reads the
 * desktop's resource string back from the root window. internAtoms has to run first, because
 * setFixedProperties and setLook name most of their properties through the atoms it returns.
 * Titles arrive as ANSI text and are written twice, once as Latin-1 and once as UTF-8. The writers
 * only queue requests and do not flush, so the server sees them when the connection is next
 * flushed.
 */
#include "desktop/x11/x11_window_properties.h"

#include "draw/gdi_objects.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>
#include <xcb/xcb_icccm.h>

namespace zendrik::window {

namespace {

// Replaces the whole property. The count is in items of `format` bits, not in bytes: one 32-bit
// value has count 1, while a string with format 8 counts its bytes.
void setProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::uint8_t format, std::size_t count,
                 const void* data)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, format, static_cast<std::uint32_t>(count), data);
}

// The icon as _NET_WM_ICON wants it: width, height, then 0xAARRGGBB pixels, row by row.
std::vector<std::uint32_t> iconData(HICON handle)
{
    std::vector<std::uint32_t> data;
    Icon* icon = gdiAs<Icon>(handle, GdiObject::Kind::Icon);
    // An empty result means "no icon", which setLook turns into deleting the property.
    if (!icon || icon->width <= 0 || icon->height <= 0)
        return data;
    // The two extra items are the width and height: a 16 by 16 icon with 256 pixels gives 258.
    data.reserve(2 + icon->argb.size());
    data.push_back(static_cast<std::uint32_t>(icon->width));
    data.push_back(static_cast<std::uint32_t>(icon->height));
    data.insert(data.end(), icon->argb.begin(), icon->argb.end());
    return data;
}

}  // namespace

X11Atoms internAtoms(xcb_connection_t* c)
{
    X11Atoms atoms;
    struct Name {
        const char* name;
        xcb_atom_t X11Atoms::*field;
    };
    static const Name names[] = {
        { "WM_PROTOCOLS", &X11Atoms::wmProtocols },
        { "WM_DELETE_WINDOW", &X11Atoms::wmDeleteWindow },
        { "_NET_WM_PING", &X11Atoms::netWmPing },
        { "_NET_WM_NAME", &X11Atoms::netWmName },
        { "UTF8_STRING", &X11Atoms::utf8String },
        { "_NET_WM_ICON", &X11Atoms::netWmIcon },
        { "_NET_WM_PID", &X11Atoms::netWmPid },
        { "_NET_WM_WINDOW_TYPE", &X11Atoms::netWmWindowType },
        { "_NET_WM_WINDOW_TYPE_DIALOG", &X11Atoms::netWmWindowTypeDialog },
        { "_NET_WM_WINDOW_TYPE_NORMAL", &X11Atoms::netWmWindowTypeNormal },
        { "_NET_WM_STATE", &X11Atoms::netWmState },
        { "_NET_WM_STATE_SKIP_TASKBAR", &X11Atoms::netWmStateSkipTaskbar },
        { "_NET_SUPPORTING_WM_CHECK", &X11Atoms::netSupportingWmCheck },
    };
    std::vector<xcb_intern_atom_cookie_t> cookies;
    // All requests go out before the first reply is awaited, so the thirteen names cost about one
    // round trip instead of thirteen. The 0 asks the server to create an atom that does not exist
    // yet.
    for (const Name& n : names)
        cookies.push_back(xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(n.name)), n.name));
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        // Cookies and names share their index, so both must keep the same order. A failed request
        // gives no reply and leaves its field at 0. The caller owns the reply and frees it.
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookies[i], nullptr)) {
            atoms.*(names[i].field) = reply->atom;
            std::free(reply);
        }
    }
    return atoms;
}

std::string utf8FromAnsi(const std::string& text)
{
    if (text.empty())
        return text;
    int length = static_cast<int>(text.size());
    // One wide character per input byte is enough room.
    std::vector<WCHAR> wide(text.size());
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), length);
    // The first call only measures and the second one writes. With the length passed explicitly,
    // no terminating NUL is counted: "é" is one byte in and two bytes out.
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::string latin1FromAnsi(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        char16_t u = zendrik::base::ansiToUnicode(c);
        // Code points up to 0xFF have the same value in Latin-1; the euro sign, U+20AC, becomes
        // '?'.
        out.push_back(u <= 0xFF ? static_cast<char>(u) : '?');
    }
    return out;
}

void setFixedProperties(xcb_connection_t* c, const X11Atoms& atoms, xcb_window_t w)
{
    // With WM_DELETE_WINDOW listed, closing the window arrives as a client message instead of the
    // connection being cut. Listing _NET_WM_PING promises that the event handling answers pings.
    const xcb_atom_t protocols[] = { atoms.wmDeleteWindow, atoms.netWmPing };
    setProperty(c, w, atoms.wmProtocols, XCB_ATOM_ATOM, 32, 2, protocols);
    // WM_CLASS names the program: instance and class, each NUL-terminated.
    std::string instance = program_invocation_short_name;
    std::string klass = instance;
    if (!klass.empty() && klass[0] >= 'a' && klass[0] <= 'z')
        klass[0] = static_cast<char>(klass[0] - 'a' + 'A');
    // The size includes both NULs: "demo" becomes "demo", NUL, "Demo", NUL, ten bytes.
    std::string both = instance + '\0' + klass + '\0';
    setProperty(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, both.size(), both.data());
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    setProperty(c, w, atoms.netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
    // The last byte is kept out of the call, so a cut-off host name still ends in NUL for strlen.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        setProperty(c, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, std::strlen(host), host);
    xcb_icccm_wm_hints_t hints {};
    // Asks the window manager to give this window the keyboard focus.
    xcb_icccm_wm_hints_set_input(&hints, 1);
    xcb_icccm_wm_hints_set_normal(&hints);
    xcb_icccm_set_wm_hints(c, w, &hints);
}

void setLook(xcb_connection_t* c, const X11Atoms& atoms, xcb_window_t w, const WindowLook& look, int x, int y, int width, int height)
{
    std::string latin1 = latin1FromAnsi(look.title);
    setProperty(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, latin1.size(), latin1.data());
    std::string utf8 = utf8FromAnsi(look.title);
    setProperty(c, w, atoms.netWmName, atoms.utf8String, 8, utf8.size(), utf8.data());
    std::vector<std::uint32_t> icon = iconData(look.icon);
    // Deleting removes an icon left by an earlier call.
    if (icon.empty())
        xcb_delete_property(c, w, atoms.netWmIcon);
    else
        setProperty(c, w, atoms.netWmIcon, XCB_ATOM_CARDINAL, 32, icon.size(), icon.data());
    const xcb_atom_t type = look.dialog ? atoms.netWmWindowTypeDialog : atoms.netWmWindowTypeNormal;
    setProperty(c, w, atoms.netWmWindowType, XCB_ATOM_ATOM, 32, 1, &type);
    if (look.skipTaskbar)
        setProperty(c, w, atoms.netWmState, XCB_ATOM_ATOM, 32, 1, &atoms.netWmStateSkipTaskbar);
    xcb_size_hints_t hints {};
    // The program placed the window (centred it, or kept it on the screen); window managers
    // honour a program position.
    xcb_icccm_size_hints_set_position(&hints, 0, x, y);
    xcb_icccm_size_hints_set_size(&hints, 0, width, height);
    // Equal minimum and maximum sizes are how a window says that it cannot be resized.
    if (!look.resizable) {
        xcb_icccm_size_hints_set_min_size(&hints, width, height);
        xcb_icccm_size_hints_set_max_size(&hints, width, height);
    }
    xcb_icccm_set_wm_normal_hints(c, w, &hints);
}

std::string readResourceDatabase(xcb_connection_t* c, xcb_window_t root)
{
    // A database holds a few kilobytes; 64 KiB is more than any desktop writes.
    xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply)
        return {};
    std::string text;
    // A missing property is answered with format 0 and leaves the text empty. The value has no
    // terminating NUL, so its length in bytes is passed along.
    if (reply->format == 8)
        text.assign(static_cast<const char*>(xcb_get_property_value(reply)), static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return text;
}

// Marks w as belonging to owner, which window managers use to keep a dialog above its parent. The
// address of the parameter is enough, as xcb copies the data into its request.
void setTransientFor(xcb_connection_t* c, xcb_window_t w, xcb_window_t owner)
{
    setProperty(c, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
}

}  // namespace zendrik::window
