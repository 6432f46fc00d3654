// MapRawKey on xkbcommon: the raw code names a key position, the layout says
// what it types there, and the locale's compose table joins dead keys with
// the key after them.
#include "keymap.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "keymap_tables.h"

namespace {

constexpr UWORD kQualLeftShift = 0x0001;
constexpr UWORD kQualRightShift = 0x0002;
constexpr UWORD kQualCapsLock = 0x0004;
constexpr UWORD kQualControl = 0x0008;
constexpr UWORD kQualLeftAlt = 0x0010;
constexpr UWORD kQualRightAlt = 0x0020;
constexpr UWORD kKeyUp = 0x80;

struct Layout {
    xkb_context *context = nullptr;
    xkb_keymap *keymap = nullptr;
    xkb_state *state = nullptr;
    xkb_compose_table *composeTable = nullptr;
    xkb_compose_state *compose = nullptr;
    xkb_layout_index_t group = 0;
    xkb_mod_mask_t shift = 0, lock = 0, control = 0, alt = 0, altGr = 0;
    xkb_keycode_t keycodes[128] = {};
    bool tried = false;
};

Layout layout;

xkb_mod_mask_t modMask(xkb_keymap *keymap, const char *name) {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
    return index == XKB_MOD_INVALID ? 0 : (xkb_mod_mask_t{1} << index);
}

// The X server's keymap and current group, when there is an X display.
xkb_keymap *keymapFromX(xkb_context *context, xkb_layout_index_t *group) {
    const char *display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return nullptr;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    xkb_keymap *keymap = nullptr;
    if (connection != nullptr && xcb_connection_has_error(connection) == 0 &&
        xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                    nullptr) == 1) {
        const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
        if (device >= 0) {
            keymap = xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
            if (keymap != nullptr) {
                xkb_state *state = xkb_x11_state_new_from_device(keymap, connection, device);
                if (state != nullptr) {
                    *group = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
                    xkb_state_unref(state);
                }
            }
        }
    }
    if (connection != nullptr) xcb_disconnect(connection);
    return keymap;
}

// The locale's compose table; a locale without one (C.UTF-8 has none) falls
// back to the common UTF-8 table, which has every dead-key sequence.
xkb_compose_table *composeTableFor(xkb_context *context) {
    const char *locale = std::getenv("LC_ALL");
    if (locale == nullptr || locale[0] == '\0') locale = std::getenv("LC_CTYPE");
    if (locale == nullptr || locale[0] == '\0') locale = std::getenv("LANG");
    if (locale == nullptr || locale[0] == '\0') locale = "C";
    xkb_compose_table *table = xkb_compose_table_new_from_locale(context, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (table == nullptr)
        table = xkb_compose_table_new_from_locale(context, "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
    return table;
}

bool install(xkb_keymap *keymap, xkb_layout_index_t group) {
    xkb_state *state = xkb_state_new(keymap);
    if (state == nullptr) {
        xkb_keymap_unref(keymap);
        return false;
    }
    if (layout.state != nullptr) xkb_state_unref(layout.state);
    if (layout.keymap != nullptr) xkb_keymap_unref(layout.keymap);
    layout.keymap = keymap;
    layout.state = state;
    layout.group = group;
    layout.shift = modMask(keymap, XKB_MOD_NAME_SHIFT);
    layout.lock = modMask(keymap, XKB_MOD_NAME_CAPS);
    layout.control = modMask(keymap, XKB_MOD_NAME_CTRL);
    layout.alt = modMask(keymap, XKB_MOD_NAME_ALT);
    // Right Alt is the host's AltGr: the third level of the layout.
    layout.altGr = modMask(keymap, "Mod5");
    for (xkb_keycode_t &keycode : layout.keycodes) keycode = XKB_KEYCODE_INVALID;
    for (const keymap_tables::KeyPosition &position : keymap_tables::kKeyPositions)
        layout.keycodes[position.code] = xkb_keymap_key_by_name(keymap, position.name);
    return true;
}

bool ensureContext() {
    if (layout.context != nullptr) return true;
    layout.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (layout.context == nullptr) return false;
    // A layout that cannot be loaded falls back quietly; the program has no
    // place for xkbcommon's complaints.
    xkb_context_set_log_level(layout.context, XKB_LOG_LEVEL_CRITICAL);
    layout.composeTable = composeTableFor(layout.context);
    if (layout.composeTable != nullptr)
        layout.compose = xkb_compose_state_new(layout.composeTable, XKB_COMPOSE_STATE_NO_FLAGS);
    return true;
}

// Names null: XKB_DEFAULT_LAYOUT and its companions, else "us".
bool loadFromNames(const char *name, const char *variant) {
    xkb_rule_names names = {};
    names.layout = name;
    names.variant = variant;
    xkb_keymap *keymap = xkb_keymap_new_from_names(layout.context, name != nullptr ? &names : nullptr,
                                                   XKB_KEYMAP_COMPILE_NO_FLAGS);
    return keymap != nullptr && install(keymap, 0);
}

bool ensureLayout() {
    if (layout.keymap != nullptr) return true;
    if (layout.tried) return false;
    layout.tried = true;
    if (!ensureContext()) return false;
    xkb_layout_index_t group = 0;
    xkb_keymap *keymap = keymapFromX(layout.context, &group);
    if (keymap != nullptr && install(keymap, group)) return true;
    return loadFromNames(nullptr, nullptr) || loadFromNames("us", nullptr);
}

void setModifiers(UWORD qualifier) {
    xkb_mod_mask_t depressed = 0, locked = 0;
    if (qualifier & (kQualLeftShift | kQualRightShift)) depressed |= layout.shift;
    if (qualifier & kQualControl) depressed |= layout.control;
    if (qualifier & kQualLeftAlt) depressed |= layout.alt;
    if (qualifier & kQualRightAlt) depressed |= layout.altGr;
    if (qualifier & kQualCapsLock) locked |= layout.lock;
    xkb_state_update_mask(layout.state, depressed, 0, locked, 0, 0, layout.group);
}

xkb_keysym_t keysymAt(UBYTE code, UWORD qualifier) {
    if (code > 0x7F || layout.keycodes[code] == XKB_KEYCODE_INVALID) return XKB_KEY_NoSymbol;
    setModifiers(qualifier);
    return xkb_state_key_get_one_sym(layout.state, layout.keycodes[code]);
}

bool isDead(xkb_keysym_t keysym) { return keysym >= XKB_KEY_dead_grave && keysym <= XKB_KEY_dead_longsolidusoverlay; }

// Code points to ISO 8859-1; anything outside it types nothing.
int latin1FromCodePoint(uint32_t codePoint, UBYTE *out) {
    if (codePoint == 0 || codePoint > 0xFF) return 0;
    out[0] = static_cast<UBYTE>(codePoint);
    return 1;
}

int latin1FromUtf8(const char *text, UBYTE *out, int capacity) {
    int count = 0;
    const auto *p = reinterpret_cast<const UBYTE *>(text);
    while (*p != 0) {
        uint32_t codePoint;
        if (*p < 0x80) {
            codePoint = *p++;
        } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
            codePoint = ((p[0] & 0x1FU) << 6) | (p[1] & 0x3FU);
            p += 2;
        } else {
            return 0;  // three bytes or more lie beyond Latin-1 anyway
        }
        if (codePoint == 0 || codePoint > 0xFF || count == capacity) return 0;
        out[count++] = static_cast<UBYTE>(codePoint);
    }
    return count;
}

xkb_compose_status feed(xkb_keysym_t keysym) {
    xkb_compose_state_feed(layout.compose, keysym);
    return xkb_compose_state_get_status(layout.compose);
}

// The dead keys still waiting for this key: the previous press when it is
// dead, with the one before it when both are dead and form the start of a
// sequence (a pair that already completed a sequence leaves nothing waiting).
int pendingDeadKeys(const PreviousKeys &previous, xkb_keysym_t pending[2]) {
    if (previous.ie_prev1DownCode & kKeyUp) return 0;
    const xkb_keysym_t first = keysymAt(previous.ie_prev1DownCode, previous.ie_prev1DownQual);
    if (!isDead(first)) return 0;
    if (!(previous.ie_prev2DownCode & kKeyUp)) {
        const xkb_keysym_t before = keysymAt(previous.ie_prev2DownCode, previous.ie_prev2DownQual);
        if (isDead(before)) {
            xkb_compose_state_reset(layout.compose);
            feed(before);
            const xkb_compose_status status = feed(first);
            if (status == XKB_COMPOSE_COMPOSING) {
                pending[0] = before;
                pending[1] = first;
                return 2;
            }
            if (status == XKB_COMPOSE_COMPOSED) return 0;
        }
    }
    pending[0] = first;
    return 1;
}

int layoutCharacters(UBYTE code, UWORD qualifier, const PreviousKeys &previous, UBYTE *out, int capacity) {
    if (!ensureLayout()) return 0;
    xkb_keysym_t pending[2];
    const int waiting = layout.compose != nullptr ? pendingDeadKeys(previous, pending) : 0;
    const xkb_keysym_t keysym = keysymAt(code, qualifier);
    if (keysym == XKB_KEY_NoSymbol) return 0;
    const uint32_t codePoint = xkb_state_key_get_utf32(layout.state, layout.keycodes[code]);
    if (waiting > 0) {
        xkb_compose_state_reset(layout.compose);
        xkb_compose_status status = XKB_COMPOSE_NOTHING;
        for (int i = 0; i < waiting; ++i) status = feed(pending[i]);
        if (status == XKB_COMPOSE_COMPOSING) status = feed(keysym);
        if (status == XKB_COMPOSE_COMPOSING) return 0;
        if (status == XKB_COMPOSE_COMPOSED) {
            char text[64];
            xkb_compose_state_get_utf8(layout.compose, text, sizeof text);
            xkb_compose_state_reset(layout.compose);
            return latin1FromUtf8(text, out, capacity);
        }
        xkb_compose_state_reset(layout.compose);
        // Not a sequence: the key types what it types alone.
    }
    if (isDead(keysym)) return 0;
    return latin1FromCodePoint(codePoint, out);
}

const keymap_tables::KeyString *fixedString(UBYTE code) {
    for (const keymap_tables::KeyString &entry : keymap_tables::kKeyStrings)
        if (entry.code == code) return &entry;
    return nullptr;
}

}  // namespace

WORD MapRawKey(const InputEvent *event, STRPTR buffer, LONG length, const KeyMap *keyMap) {
    (void)keyMap;
    if (event == nullptr || event->ie_Class != IECLASS_RAWKEY) return 0;
    if (event->ie_Code > 0xFF || (event->ie_Code & kKeyUp)) return 0;
    const auto code = static_cast<UBYTE>(event->ie_Code);
    const UWORD qualifier = event->ie_Qualifier;

    UBYTE characters[16];
    int count;
    if (const keymap_tables::KeyString *entry = fixedString(code)) {
        const bool shifted = (qualifier & (kQualLeftShift | kQualRightShift)) != 0;
        const char *text = shifted && entry->shifted != nullptr ? entry->shifted : entry->plain;
        count = static_cast<int>(std::strlen(text));
        std::memcpy(characters, text, static_cast<size_t>(count));
    } else {
        count = layoutCharacters(code, qualifier, event->ie_position.ie_dead, characters, sizeof characters);
    }
    if (count > length) return -1;
    if (count > 0) std::memcpy(buffer, characters, static_cast<size_t>(count));
    return static_cast<WORD>(count);
}

bool useKeymapLayout(const char *name) {
    if (!ensureContext()) return false;
    layout.tried = true;
    if (name == nullptr) {
        xkb_layout_index_t group = 0;
        xkb_keymap *keymap = keymapFromX(layout.context, &group);
        if (keymap != nullptr && install(keymap, group)) return true;
        return loadFromNames(nullptr, nullptr) || loadFromNames("us", nullptr);
    }
    const std::string text(name);
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return loadFromNames(text.c_str(), nullptr);
    const std::string base = text.substr(0, colon), variant = text.substr(colon + 1);
    return loadFromNames(base.c_str(), variant.c_str());
}
