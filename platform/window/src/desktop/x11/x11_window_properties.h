// What a window manager reads from a window: names, icon, type, size hints and protocols
// (the conventions of ICCCM and EWMH, with the atoms interned by hand).
#pragma once

#include "model/presenter.h"

#include <string>
#include <xcb/xcb.h>

namespace zendrik::window {

struct X11Atoms {
    xcb_atom_t wmProtocols = 0;
    xcb_atom_t wmDeleteWindow = 0;
    xcb_atom_t netWmPing = 0;
    xcb_atom_t netWmName = 0;
    xcb_atom_t utf8String = 0;
    xcb_atom_t netWmIcon = 0;
    xcb_atom_t netWmPid = 0;
    xcb_atom_t netWmWindowType = 0;
    xcb_atom_t netWmWindowTypeDialog = 0;
    xcb_atom_t netWmWindowTypeNormal = 0;
    xcb_atom_t netWmState = 0;
    xcb_atom_t netWmStateSkipTaskbar = 0;
    xcb_atom_t netSupportingWmCheck = 0;
};
X11Atoms internAtoms(xcb_connection_t* connection);

// Protocols, class, process: set once when the X window is made.
void setFixedProperties(xcb_connection_t* connection, const X11Atoms& atoms, xcb_window_t window);
// Title, icon, type and size hints; (x, y, width, height) is where the window asks to be.
void setLook(xcb_connection_t* connection, const X11Atoms& atoms, xcb_window_t window, const WindowLook& look, int x, int y,
             int width, int height);
void setTransientFor(xcb_connection_t* connection, xcb_window_t window, xcb_window_t owner);

// The root window's RESOURCE_MANAGER (where desktops put Xft.dpi); empty when it has none.
std::string readResourceDatabase(xcb_connection_t* connection, xcb_window_t root);

// Windows-1252 text as UTF-8, and as Latin-1 for the older WM_NAME ('?' where it has no letter).
std::string utf8FromAnsi(const std::string& text);
std::string latin1FromAnsi(const std::string& text);

}  // namespace zendrik::window
