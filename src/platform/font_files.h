// Face files held in memory, each mapped once for the whole run. A face
// opened from its path reads the file through a small stdio buffer, seeking
// back and forth for every glyph it loads: thousands of system calls before a
// window's first line of text is drawn.
//
// A face at one size, style and hinting is opened once and shared by every
// font record that asks for it, as the Amiga keeps one font in memory for all
// its openers: opening a face and shaping its first line costs more than all
// the text a dialog then draws. A few faces nobody holds stay open, for the
// font measured and closed only to be opened again.
#pragma once

#include <string>

#include <SDL_ttf.h>

// The face in the file at path, at the size; none when the file cannot be
// read or is no face. The caller's own, to change and to close.
TTF_Font *openFaceFile(const std::string &path, int size);

// The rows a line of the face takes: a face's stated height may leave out
// the bottom of its deepest letters, which the text is drawn with all the same.
int faceLineHeight(TTF_Font *face);

struct HeldFace {
    TTF_Font *face;
    int lineHeight;  // faceLineHeight
    int average;     // the width of an "n"
};

// The shared face of the file at that size, style and hinting, held until
// releaseFace; none when it cannot be opened. Never to be changed by the holder.
const HeldFace *holdFace(const std::string &path, int size, int style, int hinting);
void releaseFace(TTF_Font *face);
