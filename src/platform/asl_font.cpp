// The font requester: the host's font families (as fontconfig knows them)
// and the heights the caller allows, each in a list, the choice in the fields
// below them.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "asl_private.h"
#include "dos.h"
#include "face_cache.h"
#include "intuition_private.h"

namespace {

constexpr size_t kMaxFamilyLength = 63;

// The families of the scalable faces, sorted, each once.
std::vector<std::string> fontFamilies() {
    std::vector<std::string> families;
    if (!fontconfigReady()) return families;
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet *wanted = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *found = pattern != nullptr && wanted != nullptr ? FcFontList(nullptr, pattern, wanted) : nullptr;
    for (int i = 0; found != nullptr && i < found->nfont; ++i) {
        FcChar8 *family = nullptr;
        if (FcPatternGetString(found->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr) {
            const std::string name = reinterpret_cast<const char *>(family);
            if (name.size() <= kMaxFamilyLength) families.push_back(name);
        }
    }
    if (found != nullptr) FcFontSetDestroy(found);
    if (wanted != nullptr) FcObjectSetDestroy(wanted);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

std::string withoutEnding(std::string name) {
    if (name.size() >= 5 && name.compare(name.size() - 5, 5, ".font") == 0) name.resize(name.size() - 5);
    return name;
}

struct FontChoice {
    FormField *fields;
    const std::vector<std::string> *families;
    LONG minHeight;
    LONG lastOrdinal;
    ULONG lastSeconds, lastMicros;
};

enum : size_t { kFamilyList, kNameField, kSizeList, kSizeField };

FormResult fontUsed(void *data, Window *window, size_t index, const IntuiMessage &message) {
    auto *choice = static_cast<FontChoice *>(data);
    const auto ordinal = static_cast<size_t>(message.Code);
    if (index == kFamilyList && ordinal < choice->families->size()) {
        setFieldText(&choice->fields[kNameField], window, (*choice->families)[ordinal]);
        if (isDoubleClick(message, &choice->lastOrdinal, &choice->lastSeconds, &choice->lastMicros)) {
            return FormResult::confirmed;
        }
    } else if (index == kSizeList) {
        setFieldNumber(&choice->fields[kSizeField], window, choice->minHeight + static_cast<LONG>(ordinal));
    }
    return FormResult::open;
}

}  // namespace

BOOL fontRequest(FontRequester *font, char *fontName, size_t fontNameSize, const TagItem *defaults,
                 const TagItem *tags) {
    const auto *initialName = reinterpret_cast<CONST_STRPTR>(
        aslTag(ASLFO_InitialName, reinterpret_cast<IPTR>(font->fo_Attr.ta_Name), defaults, tags));
    const auto initialSize = static_cast<ULONG>(aslTag(ASLFO_InitialSize, font->fo_Attr.ta_YSize, defaults, tags));
    const auto maxHeight = static_cast<LONG>(aslTag(ASLFO_MaxHeight, 24, defaults, tags));
    const auto minHeight = std::max<LONG>(1, static_cast<LONG>(aslTag(ASLFO_MinHeight, 5, defaults, tags)));
    const LONG tallest = std::max(minHeight, std::min<LONG>(maxHeight, 255));
    const auto *title = reinterpret_cast<CONST_STRPTR>(aslTag(ASLFO_TitleText, 0, defaults, tags));
    std::string name = withoutEnding(initialName != nullptr && *initialName != '\0' ? initialName : "topaz.font");
    LONG size = std::clamp<LONG>(initialSize > 0 ? static_cast<LONG>(initialSize) : 8, minHeight, tallest);
    if (hostIsHeadless()) {
        std::fprintf(stderr, "Font: %s %ld [OK|Cancel]\n", name.c_str(), static_cast<long>(size));
    }

    const std::vector<std::string> families = fontFamilies();
    std::vector<std::string> sizes;
    for (LONG height = minHeight; height <= tallest; ++height) sizes.push_back(std::to_string(height));
    LabelList familyLabels, sizeLabels;
    familyLabels.assign(families);
    sizeLabels.assign(sizes);
    const auto found = std::find(families.begin(), families.end(), name);
    const IPTR familySelected = found != families.end() ? static_cast<IPTR>(found - families.begin()) : ~IPTR{0};
    const TagItem familyTags[] = {{GTLV_Labels, reinterpret_cast<IPTR>(familyLabels.list())},
                                  {GTLV_Selected, familySelected},
                                  {GTLV_ShowSelected, 0},
                                  {GTLV_MakeVisible, found != families.end() ? familySelected : 0},
                                  {TAG_DONE, 0}};
    const TagItem nameTags[] = {
        {GTST_String, reinterpret_cast<IPTR>(name.c_str())}, {GTST_MaxChars, kMaxFamilyLength}, {TAG_DONE, 0}};
    const TagItem sizeListTags[] = {{GTLV_Labels, reinterpret_cast<IPTR>(sizeLabels.list())},
                                    {GTLV_Selected, static_cast<IPTR>(size - minHeight)},
                                    {GTLV_ShowSelected, 0},
                                    {GTLV_MakeVisible, static_cast<IPTR>(size - minHeight)},
                                    {TAG_DONE, 0}};
    const TagItem sizeTags[] = {{GTIN_Number, static_cast<IPTR>(size)}, {GTIN_MaxChars, 3}, {TAG_DONE, 0}};
    FormField fields[] = {{LISTVIEW_KIND, nullptr, familyTags, 8, nullptr, 0, {}},
                          {STRING_KIND, "Font", nameTags, 0, nullptr, 0, {}},
                          {LISTVIEW_KIND, nullptr, sizeListTags, 4, nullptr, 0, {}},
                          {INTEGER_KIND, "Size", sizeTags, 0, nullptr, 0, {}}};
    FontChoice choice{fields, &families, minHeight, -1, 0, 0};
    const RequesterForm form{title != nullptr ? title : "Font",
                             aslParent(defaults, tags),
                             aslSleeps(defaults, tags),
                             fields,
                             4,
                             nullptr,
                             fontUsed,
                             nullptr,
                             &choice,
                             FormResult::confirmed};
    const FormResult result = runForm(form);
    if (result != FormResult::confirmed) return aslAnswer(result);
    if (!fields[kNameField].text.empty()) name = withoutEnding(fields[kNameField].text);
    size = std::clamp<LONG>(fields[kSizeField].number, minHeight, tallest);
    // Font names carry their ending, as the system's list shows them.
    std::snprintf(fontName, fontNameSize, "%s.font", name.c_str());
    font->fo_Attr = {fontName, static_cast<UWORD>(size), FS_NORMAL, 0};
    return aslAnswer(result);
}
