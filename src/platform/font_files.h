// Face files held in memory, each mapped once for the whole run. A face
// opened from its path reads the file through a small stdio buffer, seeking
// back and forth for every glyph it loads: thousands of system calls before a
// window's first line of text is drawn.
#pragma once

#include <string>

#include <SDL_ttf.h>

// The face in the file at path, at the size; none when the file cannot be
// read or is no face.
TTF_Font *openFaceFile(const std::string &path, int size);
