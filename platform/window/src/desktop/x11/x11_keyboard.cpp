/*
 * Turns X key codes into the platform's virtual keys and characters. load() builds the xkbcommon
 * context, keymap and state from the server's core keyboard and, the first time it gets that far,
 * asks for notices of keyboard changes. followChange() picks those notices out of the event stream
 * and calls load() again. translate() sets the shared state from each event's own mask before it
 * looks up keysyms, and virtualKeyOfKeysym() maps a keysym by ranges first and by table after. The
 * calls change shared members without a lock, so the caller has to keep them apart.
 */
#include "desktop/x11/x11_keyboard.h"

#include "platform/window.h"

// The extension's C header names a member "explicit", which C++ reserves.
#define explicit explicit_components
#include <xcb/xkb.h>
#undef explicit

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace zendrik::window {

namespace {

struct KeysymKey {
    std::uint32_t keysym;
    int virtualKey;
};

// Several keysyms may share one virtual key, as the left and right Shift do. The search takes the
// first entry that matches, so a keysym should stand here once.
constexpr KeysymKey kKeys[] = {
    { XKB_KEY_BackSpace, VK_BACK },      { XKB_KEY_Tab, VK_TAB },          { XKB_KEY_ISO_Left_Tab, VK_TAB },
    { XKB_KEY_Return, VK_RETURN },       { XKB_KEY_KP_Enter, VK_RETURN },  { XKB_KEY_Escape, VK_ESCAPE },
    { XKB_KEY_space, VK_SPACE },         { XKB_KEY_Prior, VK_PRIOR },      { XKB_KEY_Next, VK_NEXT },
    { XKB_KEY_End, VK_END },             { XKB_KEY_Home, VK_HOME },        { XKB_KEY_Left, VK_LEFT },
    { XKB_KEY_Up, VK_UP },               { XKB_KEY_Right, VK_RIGHT },      { XKB_KEY_Down, VK_DOWN },
    { XKB_KEY_Insert, VK_INSERT },       { XKB_KEY_Delete, VK_DELETE },    { XKB_KEY_Pause, VK_PAUSE },
    { XKB_KEY_Shift_L, VK_SHIFT },       { XKB_KEY_Shift_R, VK_SHIFT },    { XKB_KEY_Control_L, VK_CONTROL },
    { XKB_KEY_Control_R, VK_CONTROL },   { XKB_KEY_Alt_L, VK_MENU },       { XKB_KEY_Alt_R, VK_MENU },
    { XKB_KEY_Meta_L, VK_MENU },         { XKB_KEY_Meta_R, VK_MENU },      { XKB_KEY_ISO_Level3_Shift, VK_MENU },
    { XKB_KEY_Caps_Lock, VK_CAPITAL },   { XKB_KEY_KP_Multiply, VK_MULTIPLY }, { XKB_KEY_KP_Add, VK_ADD },
    { XKB_KEY_KP_Subtract, VK_SUBTRACT }, { XKB_KEY_KP_Decimal, VK_DECIMAL }, { XKB_KEY_KP_Divide, VK_DIVIDE },
    { XKB_KEY_semicolon, VK_OEM_1 },     { XKB_KEY_equal, VK_OEM_PLUS },   { XKB_KEY_plus, VK_OEM_PLUS },
    { XKB_KEY_comma, VK_OEM_COMMA },     { XKB_KEY_minus, VK_OEM_MINUS },  { XKB_KEY_period, VK_OEM_PERIOD },
    { XKB_KEY_slash, VK_OEM_2 },         { XKB_KEY_grave, VK_OEM_3 },      { XKB_KEY_bracketleft, VK_OEM_4 },
    { XKB_KEY_backslash, VK_OEM_5 },     { XKB_KEY_bracketright, VK_OEM_6 }, { XKB_KEY_apostrophe, VK_OEM_7 },
    // Keys of European layouts take the codes their places have on the platform's German layout.
    { XKB_KEY_udiaeresis, VK_OEM_1 },    { XKB_KEY_odiaeresis, VK_OEM_3 }, { XKB_KEY_adiaeresis, VK_OEM_7 },
    { XKB_KEY_ssharp, VK_OEM_4 },        { XKB_KEY_numbersign, VK_OEM_2 }, { XKB_KEY_dead_circumflex, VK_OEM_5 },
    { XKB_KEY_dead_acute, VK_OEM_6 },    { XKB_KEY_less, 0xE2 },
};

}  // namespace

// Letters give the upper-case code whatever their case: both "c" and "C" become 'C'. Ranges map by
// distance from their first key, so F5 is VK_F1 + 4 and keypad 7 is VK_NUMPAD0 + 7.
int virtualKeyOfKeysym(std::uint32_t keysym)
{
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z)
        return static_cast<int>('A' + (keysym - XKB_KEY_a));
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z)
        return static_cast<int>(keysym);
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9)
        return static_cast<int>(keysym);
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12)
        return VK_F1 + static_cast<int>(keysym - XKB_KEY_F1);
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9)
        return VK_NUMPAD0 + static_cast<int>(keysym - XKB_KEY_KP_0);
    for (const KeysymKey& k : kKeys) {
        if (k.keysym == keysym)
            return k.virtualKey;
    }
    return 0;
}

X11Keyboard::~X11Keyboard()
{
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

// Starts from nothing each time, so a failure half-way leaves m_state null, which translate()
// checks. The old objects are gone even when the new ones cannot be made. The unref calls accept
// null, as on the first load.
bool X11Keyboard::load(xcb_connection_t* connection)
{
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
    m_state = nullptr;
    m_keymap = nullptr;
    m_context = nullptr;
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return false;
    m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!m_context)
        return false;
    std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return false;
    m_keymap = xkb_x11_keymap_new_from_device(m_context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!m_keymap)
        return false;
    m_state = xkb_x11_state_new_from_device(m_keymap, connection, device);
    // Only once per connection: the selection and the repeat flag stay in force on the server
    // while the keymap is loaded again.
    if (m_firstEvent == 0) {
        if (const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection, &xcb_xkb_id); xkb && xkb->present) {
            m_firstEvent = xkb->first_event;
            const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
            const std::uint16_t parts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP
                                        | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS
                                        | XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
            // `events` stands both as the events affected and as those wanted in full detail;
            // `parts` names the pieces of the map that matter.
            xcb_xkb_select_events(connection, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, parts, parts, nullptr);
            // A held key repeats as presses without releases between them, as on the platform,
            // so a key that was down before a window had the keyboard stays told apart.
            const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
            // The reply is discarded unread, which saves a round trip; the flag works without it.
            xcb_discard_reply(connection,
                              xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0).sequence);
        }
    }
    return m_state != nullptr;
}

bool X11Keyboard::followChange(xcb_connection_t* connection, const xcb_generic_event_t* event)
{
    // The top bit only marks an event sent by another client. While m_firstEvent is 0 nothing may
    // match, since X errors arrive with type 0.
    if (m_firstEvent == 0 || (event->response_type & 0x7F) != m_firstEvent)
        return false;
    // Every event of the extension shares this code; the second byte says which it is.
    const std::uint8_t kind = reinterpret_cast<const std::uint8_t*>(event)[1];
    // Other events of the extension are still reported as handled, so the caller does not take
    // them for core events.
    if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY)
        load(connection);
    return true;
}

X11Keyboard::Key X11Keyboard::translate(xcb_keycode_t code, std::uint16_t state)
{
    Key key;
    if (!m_state)
        return key;
    // The event's own modifier mask is what was held when the key went down, whatever the
    // keyboard did while another client had the focus.
    const std::uint32_t mods = state & 0xFF;
    // Lock and Mod2 (by custom Num Lock) go in as locked, the rest as held down. For a state of
    // 0x2010 `mods` is 0x10, all of it locked, and the group is 1.
    const std::uint32_t locked = mods & (XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
    // Bits 13 and 14 of a core event's state carry the keyboard group, that is the active layout,
    // 0 to 3.
    const std::uint32_t group = (state >> 13) & 3;
    xkb_state_update_mask(m_state, mods & ~locked, 0, locked, 0, 0, group);
    const xkb_layout_index_t layout = xkb_state_key_get_layout(m_state, code);
    const xkb_keysym_t* syms = nullptr;
    // Level 0 is the key without Shift, so Shift+1 still gives the virtual key '1' while the
    // character below becomes what the layout types.
    int count = layout == XKB_LAYOUT_INVALID ? 0 : xkb_keymap_key_get_syms_by_level(m_keymap, code, layout, 0, &syms);
    key.virtualKey = count > 0 ? virtualKeyOfKeysym(syms[0]) : 0;
    key.altGr = count > 0 && (syms[0] == XKB_KEY_ISO_Level3_Shift || syms[0] == XKB_KEY_Mode_switch);
    // Second try, with the modifiers applied. Keypad 7 has KP_Home at level 0, which the table
    // lacks; under Num Lock this lookup finds KP_7 and gives VK_NUMPAD0 + 7.
    if (key.virtualKey == 0)
        key.virtualKey = virtualKeyOfKeysym(xkb_state_key_get_one_sym(m_state, code));
    std::uint32_t unicode = xkb_state_key_get_utf32(m_state, code);
    // Zero means the key types nothing, and a code point from 0x10000 up does not fit one WCHAR.
    if (unicode > 0 && unicode < 0x10000) {
        WCHAR wide = static_cast<WCHAR>(unicode);
        char ansi = 0;
        BOOL lossy = FALSE;
        // Best-fit replacements are off and a lossy result is dropped, so a character missing from
        // the code page gives none rather than a look-alike.
        if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &wide, 1, &ansi, 1, nullptr, &lossy) == 1 && !lossy)
            key.character = ansi;
    }
    return key;
}

}  // namespace zendrik::window
