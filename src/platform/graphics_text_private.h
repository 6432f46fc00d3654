// What a font record keeps of its face: the face, and the last lines it drew,
// so that a title or a label drawn again is not rasterised again.
#pragma once

#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <vector>

// One line of text as the face covers it: 0 (nothing) to 255 (all) per pixel.
struct RenderedLine {
    std::string text;
    bool smooth;  // anti-aliased; else every pixel is 0 or 255
    int width, height;
    std::vector<uint8_t> coverage;
};

// Its faces are shared ones (holdFace), not to be changed.
struct TextFontHost {
    TTF_Font *face = nullptr;  // hinted for anti-aliased drawing
    // The same face hinted for two-level glyphs, whose stems would
    // otherwise come out one or two pixels wide by chance; opened when a
    // colour-mapped bitmap first asks for it.
    TTF_Font *crispFace = nullptr;
    bool crispTried = false;
    std::string file;
    int faceSize = 0;
    int style = TTF_STYLE_NORMAL;
    std::vector<RenderedLine> lines;  // the oldest first
};
