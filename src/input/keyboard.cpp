#include "input/keyboard.h"

#include "input/input_queue.h"
#include "input/input_state.h"
#include "input/key_tables.h"
#include "input/scan_codes.h"
#include "platform/intuition.h"
#include "platform/keymap.h"
#include "rfb/connection_context.h"

namespace {

constexpr UWORD kCapsLockKey = 0x62;
constexpr UBYTE kCsi = 0x9B;
// The qualifiers the keymap sees: without Control (the server gets Control
// as a key of its own), the Amiga keys and repeat; the second time also
// without the Alt keys.
constexpr UWORD kMapQualifiers = 0xFD37;
constexpr UWORD kMapQualifiersWithoutAlt = 0xFD07;

constexpr ULONG kUnicodeKeysymBase = 0x01000000;

bool isDigit(UBYTE c) { return c >= '0' && c <= '9'; }

// A key the viewer holds or types for the user (a modifier, Control+Alt+
// Delete) goes at the place of the key it stands for.
void queueEmulatedKey(InputState *input, ULONG keysym, bool down) {
    queueKeyEvent(&input->queue, keysym, down, scanCodeOfEmulatedKey(keysym));
}

// What a key types: its characters in the Amiga character set, or, for a
// character that set cannot hold, that one character's code point.
struct KeyCharacters {
    WORD count;
    UBYTE characters[16];
    ULONG wide;  // 0 unless count is 0
};

bool sameCharacters(const KeyCharacters &a, const KeyCharacters &b) {
    if (a.count != b.count || a.wide != b.wide) return false;
    for (WORD i = 0; i < a.count; ++i)
        if (a.characters[i] != b.characters[i]) return false;
    return true;
}

KeyCharacters mapKey(UWORD code, UWORD qualifier, const PreviousKeys &previous) {
    InputEvent event = {};
    event.ie_Class = IECLASS_RAWKEY;
    event.ie_Code = code;
    event.ie_Qualifier = qualifier;
    event.ie_position.ie_dead = previous;
    KeyCharacters mapped = {};
    mapped.count = MapRawKey(&event, reinterpret_cast<STRPTR>(mapped.characters), sizeof mapped.characters, nullptr);
    if (mapped.count == 0) {
        ULONG wide[4];
        if (MapRawKeyUCS4(&event, wide, 4, nullptr) == 1 && wide[0] > 0xFF) mapped.wide = wide[0];
    }
    return mapped;
}

ULONG rawKeyWithoutCharacters(UWORD code) {
    for (const RawKeyEntry &entry : kRawKeysWithoutCharacters)
        if (entry.code == code) return entry.keysym;
    return 0;
}

struct EscapeResult {
    ULONG keysym;
    bool suppressRightShift;
};

// Right Shift with the cursor keys stands for the block above them.
EscapeResult shiftedCursor(ULONG plain, ULONG emulated, ULONG qualifier, bool keyboardEmulation) {
    if (keyboardEmulation && (qualifier & IEQUALIFIER_RSHIFT)) return {emulated, true};
    return {plain, false};
}

EscapeResult escapeSequence(const UBYTE *c, WORD count, ULONG qualifier, bool keyboardEmulation) {
    const ULONG functionBase = (qualifier & IEQUALIFIER_RCOMMAND) ? kKeysymF11 : kKeysymF1;
    switch (count) {
    case 2:
        switch (c[1]) {
        case 'A': return {kKeysymUp, false};
        case 'B': return {kKeysymDown, false};
        case 'C': return {kKeysymRight, false};
        case 'D': return {kKeysymLeft, false};
        case 'T': return shiftedCursor(kKeysymUp, kKeysymPrior, qualifier, keyboardEmulation);
        case 'S': return shiftedCursor(kKeysymDown, kKeysymNext, qualifier, keyboardEmulation);
        case 'Z': return {kKeysymTab, false};
        default: return {0, false};
        }
    case 3: {
        EscapeResult result = {0, false};
        if (isDigit(c[1])) result.keysym = functionBase + (c[1] - '0');
        if (c[2] == 'A') result = shiftedCursor(kKeysymLeft, kKeysymHome, qualifier, keyboardEmulation);
        if (c[2] == '@') result = shiftedCursor(kKeysymRight, kKeysymEnd, qualifier, keyboardEmulation);
        return result;
    }
    case 4:
        if (c[0] != kCsi) return {0, false};
        if (c[1] == '4' && c[3] == '~') {
            const int x = c[2] - '0';
            return {(x >= 0 && x <= 6) ? ULONG{kCsiFourKeys[x]} : ULONG{0}, false};
        }
        if (c[1] == '2' && c[3] == '~') {
            if (c[2] == '0') return {kKeysymF11, false};
            if (c[2] == '1') return {kKeysymF12, false};
            return {0, false};
        }
        if (isDigit(c[2])) return {functionBase + (c[2] - '0'), false};
        return {0, false};
    default:
        return {0, false};
    }
}

void queueModifierPresses(InputState *input, ULONG qualifier, ULONG previous, bool leftAmigaKey) {
    const ULONG pressed = qualifier & ~previous;
    if (leftAmigaKey && (pressed & IEQUALIFIER_LCOMMAND)) {
        queueEmulatedKey(input, kKeysymControlL, true);
        queueEmulatedKey(input, kKeysymEscape, true);
    }
    if (pressed & IEQUALIFIER_CONTROL) queueEmulatedKey(input, kKeysymControlL, true);
    if (pressed & IEQUALIFIER_LALT) queueEmulatedKey(input, kKeysymAltL, true);
    if (pressed & IEQUALIFIER_RALT) queueEmulatedKey(input, kKeysymAltR, true);
    if (pressed & IEQUALIFIER_LSHIFT) queueEmulatedKey(input, kKeysymShiftL, true);
    if (pressed & IEQUALIFIER_RSHIFT) queueEmulatedKey(input, kKeysymShiftR, true);
}

void queueModifierReleases(InputState *input, ULONG qualifier, ULONG previous, bool leftAmigaKey) {
    const ULONG released = previous & ~qualifier;
    if (released & IEQUALIFIER_RSHIFT) queueEmulatedKey(input, kKeysymShiftR, false);
    if (released & IEQUALIFIER_LSHIFT) queueEmulatedKey(input, kKeysymShiftL, false);
    if (released & IEQUALIFIER_RALT) {
        queueEmulatedKey(input, input->levelThreeHeld ? kKeysymLevelThreeShift : kKeysymAltR, false);
        input->levelThreeHeld = false;
    }
    if (released & IEQUALIFIER_LALT) queueEmulatedKey(input, kKeysymAltL, false);
    if (released & IEQUALIFIER_CONTROL) queueEmulatedKey(input, kKeysymControlL, false);
    if (leftAmigaKey && (released & IEQUALIFIER_LCOMMAND)) {
        queueEmulatedKey(input, kKeysymEscape, false);
        queueEmulatedKey(input, kKeysymControlL, false);
    }
}

void queueControlAltDelete(InputState *input) {
    queueEmulatedKey(input, kKeysymControlL, true);
    queueEmulatedKey(input, kKeysymAltL, true);
    queueEmulatedKey(input, kKeysymDelete, true);
    queueEmulatedKey(input, kKeysymDelete, false);
    queueEmulatedKey(input, kKeysymAltL, false);
    queueEmulatedKey(input, kKeysymControlL, false);
}

// The key's own event: a press replaces whatever the key still held (a
// repeat that maps differently), a release gives back exactly what the press
// left down.
// The accent key a letter is split into has no place of its own.
void queueKeyOfRawKey(InputState *input, UWORD code, bool down, ULONG keysym, ULONG accent, ULONG scanCode) {
    ULONG &held = input->heldKeysyms[code];
    ULONG &heldPlace = input->heldScanCodes[code];
    if (!down) {
        if (held != 0) queueKeyEvent(&input->queue, held, false, heldPlace);
        held = 0;
        heldPlace = 0;
        return;
    }
    if (held != 0 && held != keysym) {
        queueKeyEvent(&input->queue, held, false, heldPlace);
        held = 0;
        heldPlace = 0;
    }
    if (keysym == 0) return;
    if (accent != 0) queueKeyEvent(&input->queue, accent, true, 0);
    queueKeyEvent(&input->queue, keysym, true, scanCode);
    if (accent != 0) queueKeyEvent(&input->queue, accent, false, 0);
    held = keysym;
    heldPlace = scanCode;
}

}  // namespace

void resetKeyboardState(InputState *input) {
    input->previousQualifiers = 0;
    for (ULONG &held : input->heldKeysyms) held = 0;
    for (ULONG &place : input->heldScanCodes) place = 0;
    input->levelThreeHeld = false;
}

void releaseHeldKeys(InputState *input) {
    const bool leftAmigaKey = input->settings.noLeftAmigaKey == 0;
    for (size_t code = 0; code < 128; ++code) {
        if (input->heldKeysyms[code] != 0)
            queueKeyEvent(&input->queue, input->heldKeysyms[code], false, input->heldScanCodes[code]);
        input->heldKeysyms[code] = 0;
        input->heldScanCodes[code] = 0;
    }
    queueModifierReleases(input, 0, input->previousQualifiers, leftAmigaKey);
    input->previousQualifiers = 0;
}

void translateKey(InputState *input, ConnectionContext *context, const IntuiMessage *message) {
    const bool down = message->Code <= 0x7F;
    const UWORD code = message->Code & 0x7F;
    // Caps Lock only changes what the keymap gives; the server is not told.
    if (code == kCapsLockKey) return;
    ULONG qualifier = message->Qualifier;
    const InputSettings &settings = input->settings;
    const bool leftAmigaKey = settings.noLeftAmigaKey == 0;

    PreviousKeys previous = {kNoPreviousKey, 0, kNoPreviousKey, 0};
    if (message->IAddress != nullptr) previous = *static_cast<const PreviousKeys *>(message->IAddress);

    // A host key the Amiga keyboard has no place for goes as the host's key
    // symbol, chosen for the modifiers held; those go beside it as for any key.
    if (const ULONG symbol = hostSymbolOfRawKey(code)) {
        KeysymAndAccent found = {symbol, 0};
        if (context->tightServer && symbol <= 0xFF) found = lookUpCharacter(kAccentCharacters, symbol);
        if (down) queueModifierReleases(input, qualifier, input->previousQualifiers, leftAmigaKey);
        queueModifierPresses(input, qualifier, input->previousQualifiers, leftAmigaKey);
        queueKeyOfRawKey(input, code, down, found.keysym, found.accent, 0);
        if (!down) queueModifierReleases(input, qualifier, input->previousQualifiers, leftAmigaKey);
        input->previousQualifiers = qualifier;
        return;
    }

    KeyCharacters mapped = mapKey(code, static_cast<UWORD>(qualifier & kMapQualifiers), previous);
    // Where right Alt is the layout's AltGr, the character of its level is
    // what the user typed: it goes to the server as that character, without
    // Alt_R held beside it (which would make it Alt+character there).
    bool altGrLevel = false;
    if ((qualifier & IEQUALIFIER_RALT) && (mapped.count > 0 || mapped.wide != 0)) {
        const KeyCharacters plain =
            mapKey(code, static_cast<UWORD>(qualifier & kMapQualifiers & ~IEQUALIFIER_RALT), previous);
        altGrLevel = !sameCharacters(mapped, plain);
    }
    if (!altGrLevel && ((mapped.count == 1 && (mapped.characters[0] < 0x20 || mapped.characters[0] > 0x7F)) ||
                        mapped.wide != 0) &&
        (qualifier & (IEQUALIFIER_LALT | IEQUALIFIER_RALT)))
        mapped = mapKey(code, static_cast<UWORD>(qualifier & kMapQualifiersWithoutAlt), previous);
    const WORD count = mapped.count;
    const UBYTE *characters = mapped.characters;

    ULONG keysym = 0, accent = 0;
    bool suppressRightShift = false;
    if (count == 0 && mapped.wide != 0) {
        keysym = kUnicodeKeysymBase + mapped.wide;
    } else if (count == 0) {
        keysym = rawKeyWithoutCharacters(code);
    } else if (count == 1) {
        const KeysymAndAccent found = context->tightServer ? lookUpCharacter(kAccentCharacters, characters[0])
                                                           : lookUpCharacter(kStandardCharacters, characters[0]);
        keysym = found.keysym;
        accent = found.accent;
        if (qualifier & IEQUALIFIER_RCOMMAND) {
            if (keysym == kKeysymDelete) {
                // Right Amiga + Del is the server's Control+Alt+Delete, once
                // per keystroke: the release sends nothing more.
                if (down) queueControlAltDelete(input);
                keysym = 0;
            } else if (qualifier & IEQUALIFIER_NUMERICPAD) {
                keysym = lookUpCharacter(kKeypadNavigation, keysym).keysym;
            }
        } else if (qualifier & IEQUALIFIER_NUMERICPAD) {
            keysym = lookUpCharacter(kKeypadCharacters, keysym).keysym;
        }
    } else if (count >= 2 && count <= 4) {
        const EscapeResult result = escapeSequence(characters, count, qualifier, settings.keyboardEmulation != 0);
        keysym = result.keysym;
        suppressRightShift = result.suppressRightShift;
    }

    // Shift with left Alt picks a character of its own; the server gets the
    // character alone.
    if ((qualifier & IEQUALIFIER_LSHIFT) && (qualifier & IEQUALIFIER_LALT))
        qualifier &= ~static_cast<ULONG>(IEQUALIFIER_LSHIFT | IEQUALIFIER_LALT);

    if (suppressRightShift) {
        if (input->previousQualifiers & IEQUALIFIER_RSHIFT) queueEmulatedKey(input, kKeysymShiftR, false);
        qualifier &= ~static_cast<ULONG>(IEQUALIFIER_RSHIFT);
        input->previousQualifiers &= ~static_cast<ULONG>(IEQUALIFIER_RSHIFT);
    }

    // A server that takes the key's place maps it with its own layout and
    // needs AltGr held there to give the same character; one that goes by
    // the symbol finds its own way to it from AltGr, never from Alt_R held.
    if (altGrLevel && context->qemuKeyEvents) {
        if (!input->levelThreeHeld) {
            if (input->previousQualifiers & IEQUALIFIER_RALT) queueEmulatedKey(input, kKeysymAltR, false);
            queueEmulatedKey(input, kKeysymLevelThreeShift, true);
            input->levelThreeHeld = true;
            input->previousQualifiers |= IEQUALIFIER_RALT;
        }
    } else if (altGrLevel) {
        if (input->previousQualifiers & IEQUALIFIER_RALT) queueEmulatedKey(input, kKeysymAltR, false);
        qualifier &= ~static_cast<ULONG>(IEQUALIFIER_RALT);
        input->previousQualifiers &= ~static_cast<ULONG>(IEQUALIFIER_RALT);
    }

    // A modifier let go before this key was pressed must be up on the server
    // before the key goes down, or the key arrives modified.
    if (down) queueModifierReleases(input, qualifier, input->previousQualifiers, leftAmigaKey);
    queueModifierPresses(input, qualifier, input->previousQualifiers, leftAmigaKey);
    queueKeyOfRawKey(input, code, down, keysym, accent, scanCodeOfKey(code, keysym));
    if (!down) queueModifierReleases(input, qualifier, input->previousQualifiers, leftAmigaKey);
    input->previousQualifiers = qualifier;
}
