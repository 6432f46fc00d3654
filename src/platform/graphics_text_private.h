// What a font record keeps of its face.
#pragma once

#include <SDL_ttf.h>

struct TextFontHost {
    TTF_Font *face;
};
