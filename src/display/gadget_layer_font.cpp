// The one font of every dialog, with the built-in topaz 8 to fall back on.
#include "display/gadget_layer.h"
#include "platform/diskfont.h"
#include "base/resources.h"

namespace {

constexpr const char *kBuiltInFontName = "topaz.font";
constexpr ULONG kBuiltInFontSize = 8;

}  // namespace

void closeDialogFont(DialogFont *font) {
    CloseFont(font->font);
    font->font = nullptr;
}

void openDialogFont(DialogFont *font, CONST_STRPTR name, ULONG size) {
    closeDialogFont(font);
    copyString(font->name, kBuiltInFontName, sizeof font->name);
    font->size = kBuiltInFontSize;
    if (name == nullptr) return;
    const TextAttr wanted{name, static_cast<UWORD>(size), FS_NORMAL, 0};
    font->font = OpenDiskFont(&wanted);
    if (font->font == nullptr) return;
    copyString(font->name, name, sizeof font->name);
    font->size = size;
}

void fillTextAttr(const DialogFont *font, TextAttr *textAttr, UBYTE style) {
    textAttr->ta_Name = font->name;
    textAttr->ta_YSize = font->font != nullptr ? font->font->tf_YSize : static_cast<UWORD>(font->size);
    textAttr->ta_Flags = font->font != nullptr ? font->font->tf_Flags : 0;
    textAttr->ta_Style = style;
}
