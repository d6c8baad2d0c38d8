// Keys of an X display through xkbcommon: the keymap of the core keyboard, a key code and the
// event's modifier state to a virtual key and the Windows-1252 character it types.
#pragma once

#include <cstdint>
#include <xcb/xcb.h>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace zendrik::window {

class X11Keyboard {
public:
    X11Keyboard() = default;
    ~X11Keyboard();
    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    // False when the server lacks the keyboard extension; keys then map by their core keysyms
    // being unknown, so only the key code's US meaning is lost. Also asks for the extension's
    // notices of a new map, which take the place of the core MappingNotify for its clients.
    bool load(xcb_connection_t* connection);

    // Whether `event` is one of those notices; the map is loaded again for a change of it.
    bool followChange(xcb_connection_t* connection, const xcb_generic_event_t* event);

    struct Key {
        int virtualKey = 0;  // 0: a key the platform has no code for
        char character = 0;  // 0: none, or none in Windows-1252
        bool altGr = false;  // the key that selects a layout's third level (AltGr)
    };
    // `state` is the core event's modifier and group mask.
    Key translate(xcb_keycode_t code, std::uint16_t state);

private:
    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
    std::uint8_t m_firstEvent = 0;  // the extension's event code; 0 before it is set up
};

// The virtual key of a key whose unshifted keysym is `keysym` (0 when there is none).
int virtualKeyOfKeysym(std::uint32_t keysym);

}  // namespace zendrik::window
