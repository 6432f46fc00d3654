#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "diskfont.h"
#include "diskfont_faces.h"
#include "diskfont_sizes.h"
#include "exec.h"
#include "face_cache.h"
#include "font_files.h"
#include "graphics_text_private.h"

namespace {

// Amiga font names carry ".font"; the system font has no outline twin here,
// so the desktop's own face for ordinary text stands in for it.
std::string familyOf(const char *name) {
    std::string family = name != nullptr ? name : "";
    const std::string suffix = ".font";
    if (family.size() >= suffix.size() && family.compare(family.size() - suffix.size(), suffix.size(), suffix) == 0) {
        family.erase(family.size() - suffix.size());
    }
    if (family.empty() || family == "topaz") family = "sans-serif";
    return family;
}

// The heights the fonts opened so far show, and the face size behind each:
// what the Amiga keeps as its list of fonts in memory.
struct ShownHeight {
    std::string family;
    int height;
    int faceSize;
};

std::vector<ShownHeight> &shownHeights() {
    static std::vector<ShownHeight> heights;
    return heights;
}

int shownFaceSize(const std::string &family, int height) {
    for (const ShownHeight &shown : shownHeights()) {
        if (shown.family == family && shown.height == height) return shown.faceSize;
    }
    return 0;
}

void rememberShown(const std::string &family, int height, int faceSize) {
    if (shownFaceSize(family, height) == 0) shownHeights().push_back({family, height, faceSize});
}

constexpr int kSmallestFaceSize = 4;

// The largest face size whose line fits the host line of the Amiga size; 0
// when the face cannot be set to any.
int fitToAmigaSize(TTF_Font *face, int amigaSize) {
    const int line = hostLineHeight(amigaSize);
    for (int size = line; size > kSmallestFaceSize; --size) {
        if (TTF_SetFontSize(face, size) != 0) return 0;
        if (faceLineHeight(face) <= line) return size;
    }
    return TTF_SetFontSize(face, kSmallestFaceSize) == 0 ? kSmallestFaceSize : 0;
}

// The face size for the asked height: that of a font shown at that height,
// else the one found to fit before, else found now by trying sizes on a face
// of the caller's own.
int faceSizeFor(const std::string &file, const std::string &family, int asked, AskedHeight meaning) {
    const int line = hostLineHeight(asked);
    const int shown = meaning == AskedHeight::shownOrAmigaSize ? shownFaceSize(family, asked) : 0;
    if (shown > 0) return shown;
    const int known = knownFitSize(file, line);
    if (known > 0) return known;
    TTF_Font *probe = openFaceFile(file, line);
    if (probe == nullptr) return 0;
    const int size = fitToAmigaSize(probe, asked);
    TTF_CloseFont(probe);
    rememberFitSize(file, line, size);
    return size;
}

}  // namespace

TextFont *openFontFace(const TextAttr *textAttr, AskedHeight asked) {
    if (textAttr == nullptr) return nullptr;
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return nullptr;
    const int height = textAttr->ta_YSize > 0 ? textAttr->ta_YSize : kAmigaSystemLine;
    const std::string family = familyOf(textAttr->ta_Name);
    const std::string file = matchedFaceFile(family, (textAttr->ta_Style & FSF_BOLD) != 0);
    if (file.empty()) return nullptr;
    const int faceSize = faceSizeFor(file, family, height, asked);
    if (faceSize == 0) return nullptr;
    const int style = (textAttr->ta_Style & FSF_ITALIC) ? TTF_STYLE_ITALIC : TTF_STYLE_NORMAL;
    const HeldFace *held = holdFace(file, faceSize, style, TTF_HINTING_NORMAL);
    if (held == nullptr) return nullptr;
    TTF_Font *face = held->face;

    auto *font = static_cast<TextFont *>(AllocVec(sizeof(TextFont), MEMF_CLEAR));
    auto *faceHost = new (std::nothrow) TextFontHost;
    const size_t nameLength = textAttr->ta_Name != nullptr ? std::strlen(textAttr->ta_Name) : 0;
    auto *name = static_cast<char *>(AllocVec(static_cast<ULONG>(nameLength + 1), MEMF_CLEAR));
    if (font == nullptr || faceHost == nullptr || name == nullptr) {
        FreeVec(font);
        delete faceHost;
        FreeVec(name);
        releaseFace(face);
        return nullptr;
    }
    if (nameLength > 0) std::memcpy(name, textAttr->ta_Name, nameLength);
    faceHost->face = face;
    faceHost->file = file;
    faceHost->faceSize = faceSize;
    faceHost->style = style;
    font->tf_Message.ln_Name = name;
    font->tf_YSize = static_cast<UWORD>(held->lineHeight);
    font->tf_Style = textAttr->ta_Style;
    font->tf_Flags = FPF_DISKFONT | FPF_DESIGNED | (TTF_FontFaceIsFixedWidth(face) ? 0 : FPF_PROPORTIONAL);
    font->tf_XSize = static_cast<UWORD>(held->average);
    font->tf_Baseline = static_cast<UWORD>(TTF_FontAscent(face));
    font->tf_Accessors = 1;
    font->tf_Host = faceHost;
    rememberShown(family, font->tf_YSize, faceSize);
    return font;
}

TextFont *OpenDiskFont(const TextAttr *textAttr) { return openFontFace(textAttr, AskedHeight::amigaSize); }
