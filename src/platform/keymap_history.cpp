// What goes with each key message: the previous presses, kept the way the
// keymap wants them for dead keys, and whether the key is on the keypad.
#include "keymap.h"

namespace {

constexpr UWORD kKeyUp = 0x80;
constexpr UWORD kQualRepeat = 0x0200;

bool isModifierKey(UWORD key) { return key >= RAWKEY_LSHIFT && key <= RAWKEY_RAMIGA; }

PreviousKeys recentPresses(const RawKeyHistory &history) {
    PreviousKeys keys = {kNoPreviousKey, 0, kNoPreviousKey, 0};
    if (history.count >= 1) {
        keys.ie_prev1DownCode = history.recent.ie_prev1DownCode;
        keys.ie_prev1DownQual = history.recent.ie_prev1DownQual;
    }
    if (history.count >= 2) {
        keys.ie_prev2DownCode = history.recent.ie_prev2DownCode;
        keys.ie_prev2DownQual = history.recent.ie_prev2DownQual;
    }
    return keys;
}

bool isPressed(const RawKeyHistory &history, UWORD key) { return (history.pressed[key >> 3] >> (key & 7)) & 1; }

void setPressed(RawKeyHistory *history, UWORD key, bool pressed) {
    const auto bit = static_cast<UBYTE>(1U << (key & 7));
    if (pressed)
        history->pressed[key >> 3] |= bit;
    else
        history->pressed[key >> 3] &= static_cast<UBYTE>(~bit);
}

}  // namespace

PreviousKeys previousKeysFor(RawKeyHistory *history, UWORD code, UWORD qualifier) {
    const UWORD key = code & 0x7F;
    if (code & kKeyUp) {
        // A release without a press we saw (the key went down before our
        // window had the input) maps as if nothing came before it.
        const PreviousKeys keys = isPressed(*history, key) ? history->atPress[key] : recentPresses(*history);
        setPressed(history, key, false);
        return keys;
    }
    // A held key repeats what its first press typed.
    if ((qualifier & kQualRepeat) && isPressed(*history, key)) return history->atPress[key];

    const PreviousKeys keys = recentPresses(*history);
    history->atPress[key] = keys;
    setPressed(history, key, true);
    if (!isModifierKey(key)) {
        history->recent.ie_prev2DownCode = history->recent.ie_prev1DownCode;
        history->recent.ie_prev2DownQual = history->recent.ie_prev1DownQual;
        history->recent.ie_prev1DownCode = static_cast<UBYTE>(key);
        history->recent.ie_prev1DownQual = static_cast<UBYTE>(qualifier & 0xFF);
        if (history->count < 2) ++history->count;
    }
    return keys;
}

bool rawKeyOnNumericPad(UWORD code) {
    switch (code & 0x7F) {
    case 0x0F: case 0x1D: case 0x1E: case 0x1F: case 0x2D: case 0x2E: case 0x2F: case 0x3C: case 0x3D:
    case 0x3E: case 0x3F: case 0x43: case 0x4A: case 0x5A: case 0x5B: case 0x5C: case 0x5D: case 0x5E:
        return true;
    default:
        return false;
    }
}
