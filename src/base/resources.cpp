#include "base/resources.h"

#include "platform/locale.h"

Library *GfxBase;
Library *UtilityBase;
Library *AslBase;
Library *IconBase;
Library *WorkbenchBase;
Library *LocaleBase;
Library *CyberGfxBase;
Library *CGXVideoBase;
Library *GadToolsBase;
Library *KeymapBase;
Library *DiskfontBase;
Catalog *farsightCatalog;

namespace {

struct LibraryToOpen {
    Library **base;
    const char *name;
    ULONG version;
};

// Opened in this order; each base is kept whether or not it opened.
const LibraryToOpen kLibraries[] = {
    {&GfxBase, "graphics.library", 40},   {&UtilityBase, "utility.library", 39},
    {&AslBase, "asl.library", 39},        {&IconBase, "icon.library", 39},
    {&WorkbenchBase, "workbench.library", 39}, {&LocaleBase, "locale.library", 38},
    {&CyberGfxBase, "cybergraphics.library", 41}, {&CGXVideoBase, "cgxvideo.library", 0},
    {&GadToolsBase, "gadtools.library", 39}, {&KeymapBase, "keymap.library", 39},
    {&DiskfontBase, "diskfont.library", 39},
};

// cybergraphics and diskfont are assumed by their users; cgxvideo is optional.
Library **const kRequired[] = {&GfxBase, &GadToolsBase, &KeymapBase, &UtilityBase,
                               &AslBase, &IconBase,     &WorkbenchBase, &LocaleBase};

}  // namespace

bool openLibraries() {
    for (const auto &library : kLibraries) *library.base = OpenLibrary(library.name, library.version);
    for (Library **base : kRequired) {
        if (*base == nullptr) {
            closeLibraries();
            return false;
        }
    }
    farsightCatalog = OpenCatalogA(nullptr, "farsight.catalog", nullptr);
    return true;
}

void closeLibraries() {
    CloseCatalog(farsightCatalog);
    farsightCatalog = nullptr;
    for (const auto &library : kLibraries) {
        if (*library.base != nullptr) CloseLibrary(*library.base);
        *library.base = nullptr;
    }
}

CONST_STRPTR getString(LONG id, CONST_STRPTR defaultText) {
    if (defaultText == nullptr || id < 0) return defaultText;
    return GetCatalogStr(farsightCatalog, id, defaultText);
}

APTR allocClear(ULONG size) { return AllocVec(size, MEMF_CLEAR); }

void freeMemory(APTR memory) { FreeVec(memory); }

void copyString(STRPTR destination, CONST_STRPTR source, ULONG size) {
    if (destination == nullptr || size == 0) return;
    ULONG i = 0;
    if (source != nullptr) {
        for (; i + 1 < size && source[i] != '\0'; ++i) destination[i] = source[i];
    }
    destination[i] = '\0';
}

ULONG stringLength(CONST_STRPTR text) {
    ULONG n = 0;
    if (text != nullptr) {
        while (text[n] != '\0') ++n;
    }
    return n;
}

LONG compareStrings(CONST_STRPTR a, CONST_STRPTR b) {
    const auto *x = reinterpret_cast<const unsigned char *>(a);
    const auto *y = reinterpret_cast<const unsigned char *>(b);
    while (*x != '\0' && *x == *y) {
        ++x;
        ++y;
    }
    if (*x < *y) return -1;
    return *x > *y ? 1 : 0;
}
