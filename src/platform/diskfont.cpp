#include <fontconfig/fontconfig.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "diskfont.h"
#include "diskfont_faces.h"
#include "exec.h"
#include "graphics_text_private.h"

namespace {

// Amiga font names carry ".font"; the system's bitmap font has no outline
// twin here, so the desktop's monospace face stands in for it.
std::string familyOf(const char *name) {
    std::string family = name != nullptr ? name : "";
    const std::string suffix = ".font";
    if (family.size() >= suffix.size() && family.compare(family.size() - suffix.size(), suffix.size(), suffix) == 0) {
        family.erase(family.size() - suffix.size());
    }
    if (family.empty() || family == "topaz") family = "monospace";
    return family;
}

// Fontconfig's configuration lives until the end; it is freed then so that
// nothing of it looks lost. The faces opened stand on their files alone.
bool fontconfigReady() {
    static const bool ready = [] {
        if (!FcInit()) return false;
        std::atexit(FcFini);
        return true;
    }();
    return ready;
}

std::string faceFile(const std::string &family, bool bold) {
    if (!fontconfigReady()) return {};
    FcPattern *pattern = FcPatternCreate();
    if (pattern == nullptr) return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (bold) FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8 *path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char *>(path);
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

// The largest point size whose line height fits the height asked for.
TTF_Font *openAtHeight(const std::string &file, int height) {
    for (int size = height; size >= 4; --size) {
        TTF_Font *font = TTF_OpenFont(file.c_str(), size);
        if (font == nullptr) return nullptr;
        if (TTF_FontHeight(font) <= height || size == 4) return font;
        TTF_CloseFont(font);
    }
    return TTF_OpenFont(file.c_str(), 4);
}

}  // namespace

TextFont *openFontFace(const TextAttr *textAttr) {
    if (textAttr == nullptr) return nullptr;
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return nullptr;
    const int height = textAttr->ta_YSize > 0 ? textAttr->ta_YSize : 8;
    const std::string file = faceFile(familyOf(textAttr->ta_Name), (textAttr->ta_Style & FSF_BOLD) != 0);
    if (file.empty()) return nullptr;
    TTF_Font *face = openAtHeight(file, height);
    if (face == nullptr) return nullptr;
    if (textAttr->ta_Style & FSF_ITALIC) TTF_SetFontStyle(face, TTF_STYLE_ITALIC);

    auto *font = static_cast<TextFont *>(AllocVec(sizeof(TextFont), MEMF_CLEAR));
    auto *faceHost = static_cast<TextFontHost *>(AllocVec(sizeof(TextFontHost), MEMF_CLEAR));
    const size_t nameLength = textAttr->ta_Name != nullptr ? std::strlen(textAttr->ta_Name) : 0;
    auto *name = static_cast<char *>(AllocVec(static_cast<ULONG>(nameLength + 1), MEMF_CLEAR));
    if (font == nullptr || faceHost == nullptr || name == nullptr) {
        FreeVec(font);
        FreeVec(faceHost);
        FreeVec(name);
        TTF_CloseFont(face);
        return nullptr;
    }
    if (nameLength > 0) std::memcpy(name, textAttr->ta_Name, nameLength);
    faceHost->face = face;
    font->tf_Message.ln_Name = name;
    font->tf_YSize = static_cast<UWORD>(height);
    font->tf_Style = textAttr->ta_Style;
    font->tf_Flags = FPF_DISKFONT | FPF_DESIGNED;
    int average = 0;
    TTF_SizeText(face, "n", &average, nullptr);
    font->tf_XSize = static_cast<UWORD>(average);
    font->tf_Baseline = static_cast<UWORD>(TTF_FontAscent(face));
    font->tf_Accessors = 1;
    font->tf_Host = faceHost;
    return font;
}

TextFont *OpenDiskFont(const TextAttr *textAttr) { return openFontFace(textAttr); }
