// A viewer window's input as the dispatcher hands it over, against a
// scripted server that records what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "input/input.h"
#include "platform/intuition.h"
#include "platform/keymap.h"
#include "support/rfb_bytes.h"
#include "support/scripted_server.h"

struct KeyEventSent {
    ULONG keysym;
    bool down;
};

struct PointerEventSent {
    ULONG x, y, mask;
};

inline std::vector<UBYTE> keyEventBytes(const std::vector<KeyEventSent> &events) {
    RfbBytes bytes;
    for (const KeyEventSent &event : events) bytes.u8(4).u8(event.down ? 1 : 0).u16(0).u32(event.keysym);
    return bytes.bytes;
}

inline std::vector<UBYTE> pointerEventBytes(const std::vector<PointerEventSent> &events) {
    RfbBytes bytes;
    for (const PointerEventSent &event : events) bytes.u8(5).u8(event.mask).u16(event.x).u16(event.y);
    return bytes.bytes;
}

class InputSession {
public:
    InputSession() : peer_(Script().close()) {
        clearInput(&context()->userInput);
        EXPECT_TRUE(peer_.connected());
    }

    ClientContext *context() { return peer_.context(); }

    // One raw key message (code with 0x80 for a release), carrying the
    // previous presses as the window system keeps them.
    void key(UWORD code, UWORD qualifier) {
        PreviousKeys previous = previousKeysFor(&history_, code, qualifier);
        IntuiMessage message = {};
        message.Class = IDCMP_RAWKEY;
        message.Code = code;
        message.Qualifier = qualifier;
        message.IAddress = &previous;
        deliver(message);
    }
    // Press and release with the same qualifier.
    void type(UWORD code, UWORD qualifier) {
        key(code, qualifier);
        key(code | IECODE_UP_PREFIX, qualifier);
    }

    void pointer(ULONG messageClass, UWORD code, UWORD qualifier, WORD x, WORD y) {
        IntuiMessage message = {};
        message.Class = messageClass;
        message.Code = code;
        message.Qualifier = qualifier;
        message.MouseX = x;
        message.MouseY = y;
        deliver(message);
    }
    void move(WORD x, WORD y, UWORD qualifier = 0) { pointer(IDCMP_MOUSEMOVE, 0, qualifier, x, y); }
    void button(UWORD code, WORD x, WORD y, UWORD qualifier = 0) {
        pointer(IDCMP_MOUSEBUTTONS, code, qualifier, x, y);
    }

    // What the dispatcher does with each message: classify, and flush when
    // something was queued. With flushing off, events only pile up.
    void deliver(const IntuiMessage &message) {
        if (classifyInput(&context()->userInput, context(), &message) && flushing_) {
            EXPECT_EQ(flushInput(&context()->userInput, context(), &context()->display), 1);
        }
    }
    void setFlushing(bool flushing) { flushing_ = flushing; }

    std::vector<UBYTE> finish() { return peer_.finish(); }

private:
    ScriptedConnection peer_;
    RawKeyHistory history_ = {};
    bool flushing_ = true;
};
