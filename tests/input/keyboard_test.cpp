// Key messages of the viewer window, through the real keymap, as the key
// events the server receives.
#include <gtest/gtest.h>

#include <vector>

#include "input/input_session.h"
#include "shell/client_context.h"

namespace {

// X keysyms, spelled out independently of the program's tables.
constexpr ULONG XK_BackSpace = 0xFF08, XK_Tab = 0xFF09, XK_Return = 0xFF0D, XK_Escape = 0xFF1B;
constexpr ULONG XK_Home = 0xFF50, XK_Left = 0xFF51, XK_Up = 0xFF52, XK_Right = 0xFF53, XK_Down = 0xFF54;
constexpr ULONG XK_Prior = 0xFF55, XK_Next = 0xFF56, XK_End = 0xFF57, XK_Insert = 0xFF63;
constexpr ULONG XK_Scroll_Lock = 0xFF14, XK_KP_Enter = 0xFF8D, XK_KP_7 = 0xFFB7, XK_KP_Add = 0xFFAB;
constexpr ULONG XK_F1 = 0xFFBE, XK_F3 = 0xFFC0, XK_F11 = 0xFFC8, XK_F12 = 0xFFC9, XK_F13 = 0xFFCA;
constexpr ULONG XK_Shift_L = 0xFFE1, XK_Shift_R = 0xFFE2, XK_Control_L = 0xFFE3;
constexpr ULONG XK_Alt_L = 0xFFE9, XK_Alt_R = 0xFFEA, XK_Delete = 0xFFFF;
constexpr ULONG XK_asciicircum = 0x5E, XK_Num_Lock = 0xFF7F;
constexpr ULONG XK_Linefeed = 0xFF0A, XK_EuroSign = 0x20AC, XK_Eacute = 0xC9, XK_adiaeresis = 0xE4;
constexpr ULONG XK_diaeresis = 0xA8, XK_XF86AudioPlay = 0x1008FF14;

// Qualifiers and raw codes.
constexpr UWORD LSHIFT = 0x0001, RSHIFT = 0x0002, CAPS = 0x0004, CTRL = 0x0008, LALT = 0x0010;
constexpr UWORD RALT = 0x0020, LAMIGA = 0x0040, RAMIGA = 0x0080, PAD = 0x0100;
constexpr UWORD UP = 0x80;
constexpr UWORD kA = 0x20, kC = 0x33, kE = 0x12, kQ = 0x10, kTwo = 0x02, kLeftBracket = 0x1A;
constexpr UWORD kLShift = 0x60, kRShift = 0x61, kCapsLock = 0x62, kControl = 0x63, kLAlt = 0x64, kRAlt = 0x65;
constexpr UWORD kLAmiga = 0x66, kRAmiga = 0x67, kDel = 0x46, kCursorUp = 0x4C, kCursorDown = 0x4D;
constexpr UWORD kCursorRight = 0x4E, kCursorLeft = 0x4F, kF3 = 0x52, kTab = 0x42;
constexpr UWORD kFour = 0x04, kY = 0x15, kSemicolon = 0x29;
// Not a key: the window loses the input here.
constexpr UWORD kWindowInactive = 0xFFFF;
constexpr UWORD kPadDot = 0x3C, kPad7 = 0x3D, kPad8 = 0x3E, kPadEnter = 0x43, kPadPlus = 0x5E, kPadBracket = 0x5A;

struct Key {
    UWORD code;
    UWORD qualifier;
    // A host key the Amiga keyboard has no place for: its key symbol, and
    // code only UP or not.
    ULONG hostSymbol = 0;
};

struct KeyCase {
    const char *name;
    const char *layout;
    UWORD tightServer;
    UWORD keyboardEmulation;
    UWORD noLeftAmigaKey;
    std::vector<Key> keys;
    std::vector<KeyEventSent> expected;
};

std::vector<UBYTE> sentFor(const KeyCase &c) {
    EXPECT_TRUE(useKeymapLayout(c.layout));
    InputSession session;
    session.context()->tightServer = c.tightServer;
    session.context()->userInput.settings.keyboardEmulation = c.keyboardEmulation;
    session.context()->userInput.settings.noLeftAmigaKey = c.noLeftAmigaKey;
    for (const Key &key : c.keys) {
        if (key.code == kWindowInactive)
            session.pointer(IDCMP_INACTIVEWINDOW, 0, key.qualifier, 0, 0);
        else if (key.hostSymbol != 0)
            session.key(static_cast<UWORD>(rawKeyForHostSymbol(key.hostSymbol, !(key.code & UP)) | (key.code & UP)),
                        key.qualifier);
        else
            session.key(key.code, key.qualifier);
    }
    return session.finish();
}

void runCases(const std::vector<KeyCase> &cases) {
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sentFor(c), keyEventBytes(c.expected));
    }
}

TEST(TranslateKey, ModifiersFollowTheQualifiers) {
    runCases({
        {"shift alone", "us", 0, 0, 0, {{kLShift, LSHIFT}, {kLShift | UP, 0}},
         {{XK_Shift_L, true}, {XK_Shift_L, false}}},
        {"shift+a maps with the qualifier of each message", "us", 0, 0, 0,
         {{kLShift, LSHIFT}, {kA, LSHIFT}, {kA | UP, LSHIFT}, {kLShift | UP, 0}},
         {{XK_Shift_L, true}, {'A', true}, {'A', false}, {XK_Shift_L, false}}},
        {"control+c: the character without control", "us", 0, 0, 0,
         {{kControl, CTRL}, {kC, CTRL}, {kC | UP, CTRL}, {kControl | UP, 0}},
         {{XK_Control_L, true}, {'c', true}, {'c', false}, {XK_Control_L, false}}},
        {"alt keys are held toward the server", "us", 0, 0, 0,
         {{kLAlt, LALT}, {kA, LALT}, {kA | UP, LALT}, {kLAlt | UP, 0}, {kRAlt, RALT}, {kRAlt | UP, 0}},
         {{XK_Alt_L, true}, {'a', true}, {'a', false}, {XK_Alt_L, false}, {XK_Alt_R, true}, {XK_Alt_R, false}}},
        {"left shift with left alt: the character alone", "us", 0, 0, 0,
         {{kLShift, LSHIFT}, {kLAlt, LSHIFT | LALT}, {kA, LSHIFT | LALT}, {kA | UP, LSHIFT | LALT}},
         {{XK_Shift_L, true}, {XK_Shift_L, false}, {'A', true}, {'A', false}}},
        {"left Amiga is Control+Escape", "us", 0, 0, 0, {{kLAmiga, LAMIGA}, {kLAmiga | UP, 0}},
         {{XK_Control_L, true}, {XK_Escape, true}, {XK_Escape, false}, {XK_Control_L, false}}},
        {"left Amiga with NOLAMIGAKEY", "us", 0, 0, 1, {{kLAmiga, LAMIGA}, {kLAmiga | UP, 0}}, {}},
        {"caps lock itself sends nothing, its letters are capitals", "us", 0, 0, 0,
         {{kCapsLock, CAPS}, {kA, CAPS}, {kA | UP, CAPS}, {kCapsLock | UP, CAPS}},
         {{'A', true}, {'A', false}}},
        {"right Amiga alone sends nothing", "us", 0, 0, 0, {{kRAmiga, RAMIGA}, {kRAmiga | UP, 0}}, {}},
    });
}

// Fast typing lets go of Shift before the key it shifted; the server must
// still see every key it was given come up again.
TEST(TranslateKey, AReleaseNamesWhatItsPressSent) {
    runCases({
        {"shift let go before its key", "us", 0, 0, 0,
         {{kLShift, LSHIFT}, {kFour, LSHIFT}, {kLShift | UP, 0}, {kFour | UP, 0}},
         {{XK_Shift_L, true}, {'$', true}, {XK_Shift_L, false}, {'$', false}}},
        {"shift pressed while the key is down", "us", 0, 0, 0,
         {{kA, 0}, {kLShift, LSHIFT}, {kA | UP, LSHIFT}, {kLShift | UP, 0}},
         {{'a', true}, {XK_Shift_L, true}, {'a', false}, {XK_Shift_L, false}}},
        {"a repeat that maps otherwise gives the first key back", "us", 0, 0, 0,
         {{kA, 0}, {kLShift, LSHIFT}, {kA, LSHIFT | 0x0200}, {kA | UP, 0}, {kLShift | UP, 0}},
         {{'a', true}, {XK_Shift_L, true}, {'a', false}, {'A', true}, {'A', false}, {XK_Shift_L, false}}},
        // The window system may take a release and the next press of the
        // same key for a repeat.
        {"a key typed twice, shifted and not, seen as a repeat", "us", 0, 0, 0,
         {{kLShift, LSHIFT}, {kSemicolon, LSHIFT}, {kLShift | UP, 0}, {kSemicolon, 0x0200}, {kSemicolon | UP, 0}},
         {{XK_Shift_L, true}, {':', true}, {XK_Shift_L, false}, {':', false}, {';', true}, {';', false}}},
        {"a release whose press we never saw sends nothing", "us", 0, 0, 0, {{kY | UP, 0}}, {}},
        {"losing the input lets go of keys and modifiers", "us", 0, 0, 0,
         {{kLAmiga, LAMIGA}, {kLShift, LAMIGA | LSHIFT}, {kA, LAMIGA | LSHIFT}, {kWindowInactive, 0},
          {kA | UP, 0}, {kLShift | UP, 0}},
         {{XK_Control_L, true},
          {XK_Escape, true},
          {XK_Shift_L, true},
          {'A', true},
          {'A', false},
          {XK_Shift_L, false},
          {XK_Escape, false},
          {XK_Control_L, false}}},
    });
}

TEST(TranslateKey, SpecialKeys) {
    runCases({
        {"right Amiga + Del is Control+Alt+Delete, once", "us", 0, 0, 0,
         {{kRAmiga, RAMIGA}, {kDel, RAMIGA}, {kDel | UP, RAMIGA}, {kRAmiga | UP, 0}},
         {{XK_Control_L, true},
          {XK_Alt_L, true},
          {XK_Delete, true},
          {XK_Delete, false},
          {XK_Alt_L, false},
          {XK_Control_L, false}}},
        {"Del alone", "us", 0, 0, 0, {{kDel, 0}, {kDel | UP, 0}}, {{XK_Delete, true}, {XK_Delete, false}}},
        {"right Amiga + keypad . is Delete", "us", 0, 0, 0, {{kPadDot, PAD | RAMIGA}, {kPadDot | UP, PAD | RAMIGA}},
         {{XK_Delete, true}, {XK_Delete, false}}},
        {"right Amiga + keypad 8 and [ navigate", "us", 0, 0, 0,
         {{kPad8, PAD | RAMIGA}, {kPad8 | UP, PAD | RAMIGA}, {kPadBracket, PAD | RAMIGA}},
         {{XK_Up, true}, {XK_Up, false}, {XK_Num_Lock, true}}},
        {"keypad keys", "us", 0, 0, 0, {{kPad7, PAD}, {kPadEnter, PAD}, {kPadPlus, PAD}},
         {{XK_KP_7, true}, {XK_KP_Enter, true}, {XK_KP_Add, true}}},
        {"F3, right Amiga + F3, shifted F3", "us", 0, 0, 0,
         {{kF3, 0}, {kF3 | UP, 0}, {kF3, RAMIGA}, {kF3 | UP, RAMIGA}, {kF3, LSHIFT}},
         {{XK_F3, true}, {XK_F3, false}, {XK_F13, true}, {XK_F13, false}, {XK_Shift_L, true}, {XK_F3, true}}},
        {"keys of the PC block", "us", 0, 0, 0,
         {{0x47, 0}, {0x48, 0}, {0x49, 0}, {0x70, 0}, {0x71, 0}, {0x4B, 0}, {0x6F, 0}, {0x6B, 0}, {0x50, 0}},
         {{XK_Insert, true},
          {XK_Prior, true},
          {XK_Next, true},
          {XK_Home, true},
          {XK_End, true},
          {XK_F11, true},
          {XK_F12, true},
          {XK_Scroll_Lock, true},
          {XK_F1, true}}},
        {"help sends nothing", "us", 0, 0, 0, {{0x5F, 0}, {0x5F | UP, 0}}, {}},
        {"control characters", "us", 0, 0, 0, {{0x41, 0}, {0x44, 0}, {0x45, 0}, {kTab, 0}},
         {{XK_BackSpace, true}, {XK_Return, true}, {XK_Escape, true}, {XK_Tab, true}}},
        {"shift+tab is Tab with shift held", "us", 0, 0, 0, {{kTab, LSHIFT}},
         {{XK_Shift_L, true}, {XK_Tab, true}}},
    });
}

TEST(TranslateKey, CursorKeysWithKeyboardEmulation) {
    runCases({
        {"right shift + up without KBEMUL", "us", 0, 0, 0,
         {{kRShift, RSHIFT}, {kCursorUp, RSHIFT}, {kCursorUp | UP, RSHIFT}, {kRShift | UP, 0}},
         {{XK_Shift_R, true}, {XK_Up, true}, {XK_Up, false}, {XK_Shift_R, false}}},
        {"right shift + up with KBEMUL is Prior, right shift let go", "us", 0, 1, 0,
         {{kRShift, RSHIFT}, {kCursorUp, RSHIFT}, {kCursorUp | UP, RSHIFT}, {kRShift | UP, 0}},
         {{XK_Shift_R, true}, {XK_Shift_R, false}, {XK_Prior, true}, {XK_Prior, false}}},
        {"right shift + down, left, right with KBEMUL", "us", 0, 1, 0,
         {{kCursorDown, RSHIFT}, {kCursorLeft, RSHIFT}, {kCursorRight, RSHIFT}},
         {{XK_Next, true}, {XK_Home, true}, {XK_End, true}}},
        {"left shift + up with KBEMUL stays Up", "us", 0, 1, 0,
         {{kLShift, LSHIFT}, {kCursorUp, LSHIFT}, {kCursorUp | UP, LSHIFT}, {kLShift | UP, 0}},
         {{XK_Shift_L, true}, {XK_Up, true}, {XK_Up, false}, {XK_Shift_L, false}}},
        {"plain cursor keys", "us", 0, 1, 0, {{kCursorUp, 0}, {kCursorDown, 0}, {kCursorLeft, 0}, {kCursorRight, 0}},
         {{XK_Up, true}, {XK_Down, true}, {XK_Left, true}, {XK_Right, true}}},
    });
}

// The French layout: é on the 2 key, a dead circumflex right of P, æ on AltGr+a.
TEST(TranslateKey, AccentedLetters) {
    runCases({
        {"é as itself", "fr", 0, 0, 0, {{kTwo, 0}, {kTwo | UP, 0}}, {{0xE9, true}, {0xE9, false}}},
        {"é as itself for a tight server", "fr", 1, 0, 0, {{kTwo, 0}, {kTwo | UP, 0}},
         {{0xE9, true}, {0xE9, false}}},
        {"dead circumflex + e is ê, press and release alike", "fr", 0, 0, 0,
         {{kLeftBracket, 0}, {kLeftBracket | UP, 0}, {kE, 0}, {kE | UP, 0}}, {{0xEA, true}, {0xEA, false}}},
        {"ê as accent and letter for a tight server", "fr", 1, 0, 0,
         {{kLeftBracket, 0}, {kLeftBracket | UP, 0}, {kE, 0}, {kE | UP, 0}},
         {{XK_asciicircum, true}, {'e', true}, {XK_asciicircum, false}, {'e', false}}},
        {"dead circumflex, shift, e is Ê", "fr", 1, 0, 0,
         {{kLeftBracket, 0}, {kLeftBracket | UP, 0}, {kLShift, LSHIFT}, {kE, LSHIFT}},
         {{XK_Shift_L, true}, {XK_asciicircum, true}, {'E', true}, {XK_asciicircum, false}}},
        // Alt_R held beside them would make them Alt+letter on the server.
        {"AltGr letters go as the layout types them, without Alt_R", "fr", 0, 0, 0,
         {{kRAlt, RALT}, {kQ, RALT}, {kQ | UP, RALT}, {kRAlt | UP, 0}},
         {{XK_Alt_R, true}, {XK_Alt_R, false}, {0xE6, true}, {0xE6, false}}},
        {"AltGr+q on a German keyboard is @", "de", 0, 0, 0,
         {{kRAlt, RALT}, {kQ, RALT}, {kQ | UP, RALT}, {kQ, RALT}, {kQ | UP, RALT}, {kRAlt | UP, 0}},
         {{XK_Alt_R, true}, {XK_Alt_R, false}, {'@', true}, {'@', false}, {'@', true}, {'@', false}}},
        {"a character beyond Latin-1 is its Unicode key symbol", "de", 0, 0, 0,
         {{kRAlt, RALT}, {kE, RALT}, {kE | UP, RALT}, {kRAlt | UP, 0}},
         {{XK_Alt_R, true}, {XK_Alt_R, false}, {0x010020AC, true}, {0x010020AC, false}}},
        {"right Alt that picks no other character stays Alt_R", "us", 0, 0, 0,
         {{kRAlt, RALT}, {kQ, RALT}, {kQ | UP, RALT}, {kRAlt | UP, 0}},
         {{XK_Alt_R, true}, {'q', true}, {'q', false}, {XK_Alt_R, false}}},
    });
}

// Keys the Amiga keyboard has no place for (Linefeed, media keys, a key code
// the host maps for one press) come as lent codes and go as the host's key
// symbol.
TEST(TranslateKey, HostKeysWithoutAnAmigaPlace) {
    runCases({
        {"Linefeed goes as itself", "us", 0, 0, 0, {{0, 0, XK_Linefeed}, {UP, 0, XK_Linefeed}},
         {{XK_Linefeed, true}, {XK_Linefeed, false}}},
        {"with shift held beside it", "us", 0, 0, 0,
         {{kLShift, LSHIFT}, {0, LSHIFT, XK_Eacute}, {UP, LSHIFT, XK_Eacute}, {kLShift | UP, 0}},
         {{XK_Shift_L, true}, {XK_Eacute, true}, {XK_Eacute, false}, {XK_Shift_L, false}}},
        {"a key symbol beyond Latin-1 as it is", "us", 0, 0, 0,
         {{0, 0, XK_XF86AudioPlay}, {UP, 0, XK_XF86AudioPlay}, {0, 0, XK_EuroSign}, {UP, 0, XK_EuroSign}},
         {{XK_XF86AudioPlay, true}, {XK_XF86AudioPlay, false}, {XK_EuroSign, true}, {XK_EuroSign, false}}},
        {"an accented letter as accent and letter for a tight server", "us", 1, 0, 0,
         {{0, 0, XK_adiaeresis}, {UP, 0, XK_adiaeresis}},
         {{XK_diaeresis, true}, {'a', true}, {XK_diaeresis, false}, {'a', false}}},
        {"two held at once, let go in the other order", "us", 0, 0, 0,
         {{0, 0, XK_Linefeed}, {0, 0, XK_EuroSign}, {UP, 0, XK_Linefeed}, {UP, 0, XK_EuroSign}},
         {{XK_Linefeed, true}, {XK_EuroSign, true}, {XK_Linefeed, false}, {XK_EuroSign, false}}},
        {"losing the input lets go of it", "us", 0, 0, 0,
         {{0, 0, XK_Linefeed}, {kWindowInactive, 0}, {UP, 0, XK_Linefeed}},
         {{XK_Linefeed, true}, {XK_Linefeed, false}}},
    });
}

// With a server that said it takes the key's place, every key goes as a
// key event with the XT scan code of where it sits (0xE0-prefixed keys as
// 0x80 | code) beside its symbol; keys the viewer makes up go at the place
// of the key they stand for, and keys without a place go as plain events.
struct PlacedKeySent {
    ULONG keysym;
    bool down;
    ULONG scanCode;  // 0: a plain key event
};

std::vector<UBYTE> placedKeyBytes(const std::vector<PlacedKeySent> &events) {
    RfbBytes bytes;
    for (const PlacedKeySent &event : events) {
        if (event.scanCode == 0)
            bytes.u8(4).u8(event.down ? 1 : 0).u16(0).u32(event.keysym);
        else
            bytes.u8(255).u8(0).u16(event.down ? 1 : 0).u32(event.keysym).u32(event.scanCode);
    }
    return bytes.bytes;
}

TEST(TranslateKey, WithAServerThatTakesKeyPlacesEachKeyGoesWithItsScanCode) {
    constexpr ULONG XK_ISO_Level3_Shift = 0xFE03, XK_KP_Enter_ = 0xFF8D;
    constexpr UWORD kReturn = 0x44, kF1 = 0x50;
    struct PlacedCase {
        const char *name;
        const char *layout;
        UWORD keyboardEmulation;
        std::vector<Key> keys;
        std::vector<PlacedKeySent> expected;
    };
    const std::vector<PlacedCase> cases = {
        {"letters and Return", "us", 0, {{kA, 0}, {kA | UP, 0}, {kQ, 0}, {kQ | UP, 0}, {kReturn, 0}, {kReturn | UP, 0}},
         {{'a', true, 0x1E}, {'a', false, 0x1E}, {'q', true, 0x10}, {'q', false, 0x10},
          {XK_Return, true, 0x1C}, {XK_Return, false, 0x1C}}},
        {"shift with a letter, let go first", "us", 0,
         {{kLShift, LSHIFT}, {kA, LSHIFT}, {kLShift | UP, 0}, {kA | UP, 0}},
         {{XK_Shift_L, true, 0x2A}, {'A', true, 0x1E}, {XK_Shift_L, false, 0x2A}, {'A', false, 0x1E}}},
        {"right shift", "us", 0, {{kRShift, RSHIFT}, {kRShift | UP, 0}},
         {{XK_Shift_R, true, 0x36}, {XK_Shift_R, false, 0x36}}},
        {"cursor keys are extended keys", "us", 0,
         {{kCursorUp, 0}, {kCursorUp | UP, 0}, {kCursorLeft, 0}, {kCursorLeft | UP, 0}, {kCursorDown, 0},
          {kCursorDown | UP, 0}, {kCursorRight, 0}, {kCursorRight | UP, 0}},
         {{XK_Up, true, 0xC8}, {XK_Up, false, 0xC8}, {XK_Left, true, 0xCB}, {XK_Left, false, 0xCB},
          {XK_Down, true, 0xD0}, {XK_Down, false, 0xD0}, {XK_Right, true, 0xCD}, {XK_Right, false, 0xCD}}},
        {"keypad 7 and keypad Enter", "us", 0,
         {{kPad7, PAD}, {kPad7 | UP, PAD}, {kPadEnter, PAD}, {kPadEnter | UP, PAD}},
         {{XK_KP_7, true, 0x47}, {XK_KP_7, false, 0x47}, {XK_KP_Enter_, true, 0x9C}, {XK_KP_Enter_, false, 0x9C}}},
        {"F1", "us", 0, {{kF1, 0}, {kF1 | UP, 0}}, {{XK_F1, true, 0x3B}, {XK_F1, false, 0x3B}}},
        {"right Alt alone is the right Alt key", "us", 0, {{kRAlt, RALT}, {kRAlt | UP, 0}},
         {{XK_Alt_R, true, 0xB8}, {XK_Alt_R, false, 0xB8}}},
        // The server maps the place with its own layout: AltGr stays down
        // there, named as AltGr so that one going by symbols is not given
        // Alt+@.
        {"AltGr+q on a German keyboard: AltGr held, @ at the place of q", "de", 0,
         {{kRAlt, RALT}, {kQ, RALT}, {kQ | UP, RALT}, {kQ, RALT}, {kQ | UP, RALT}, {kRAlt | UP, 0}},
         {{XK_Alt_R, true, 0xB8}, {XK_Alt_R, false, 0xB8}, {XK_ISO_Level3_Shift, true, 0xB8},
          {'@', true, 0x10}, {'@', false, 0x10}, {'@', true, 0x10}, {'@', false, 0x10},
          {XK_ISO_Level3_Shift, false, 0xB8}}},
        {"the left Amiga key is Control and Escape", "us", 0, {{kLAmiga, LAMIGA}, {kLAmiga | UP, 0}},
         {{XK_Control_L, true, 0x1D}, {XK_Escape, true, 0x01}, {XK_Escape, false, 0x01}, {XK_Control_L, false, 0x1D}}},
        {"right Amiga + Del is Control+Alt+Delete", "us", 0, {{kDel, RAMIGA}, {kDel | UP, RAMIGA}},
         {{XK_Control_L, true, 0x1D}, {XK_Alt_L, true, 0x38}, {XK_Delete, true, 0xD3}, {XK_Delete, false, 0xD3},
          {XK_Alt_L, false, 0x38}, {XK_Control_L, false, 0x1D}}},
        {"right shift + up with KBEMUL is the Page Up key", "us", 1,
         {{kRShift, RSHIFT}, {kCursorUp, RSHIFT}, {kCursorUp | UP, RSHIFT}},
         {{XK_Shift_R, true, 0x36}, {XK_Shift_R, false, 0x36}, {XK_Prior, true, 0xC9}, {XK_Prior, false, 0xC9}}},
        {"right Amiga + keypad 8 is the Up key", "us", 0, {{kPad8, RAMIGA | PAD}, {kPad8 | UP, RAMIGA | PAD}},
         {{XK_Up, true, 0xC8}, {XK_Up, false, 0xC8}}},
        {"right Amiga + F3 is F13, which has no place", "us", 0, {{kF3, RAMIGA}, {kF3 | UP, RAMIGA}},
         {{XK_F13, true, 0}, {XK_F13, false, 0}}},
        {"a host key without an Amiga place goes by its symbol", "us", 0,
         {{0, 0, XK_XF86AudioPlay}, {UP, 0, XK_XF86AudioPlay}},
         {{XK_XF86AudioPlay, true, 0}, {XK_XF86AudioPlay, false, 0}}},
        {"losing the input lets go of each key at its place", "us", 0,
         {{kLShift, LSHIFT}, {kA, LSHIFT}, {kCursorLeft, LSHIFT}, {kWindowInactive, 0}, {kA | UP, 0}},
         {{XK_Shift_L, true, 0x2A}, {'A', true, 0x1E}, {XK_Left, true, 0xCB}, {'A', false, 0x1E},
          {XK_Left, false, 0xCB}, {XK_Shift_L, false, 0x2A}}},
    };
    for (const PlacedCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(useKeymapLayout(c.layout));
        InputSession session;
        session.context()->qemuKeyEvents = 1;
        session.context()->userInput.settings.keyboardEmulation = c.keyboardEmulation;
        for (const Key &key : c.keys) {
            if (key.code == kWindowInactive)
                session.pointer(IDCMP_INACTIVEWINDOW, 0, key.qualifier, 0, 0);
            else if (key.hostSymbol != 0)
                session.key(static_cast<UWORD>(rawKeyForHostSymbol(key.hostSymbol, !(key.code & UP)) | (key.code & UP)),
                            key.qualifier);
            else
                session.key(key.code, key.qualifier);
        }
        EXPECT_EQ(session.finish(), placedKeyBytes(c.expected));
    }
}

}  // namespace
