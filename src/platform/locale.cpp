#include "locale.h"

Catalog *OpenCatalogA(Locale *, CONST_STRPTR, const TagItem *) { return nullptr; }
void CloseCatalog(Catalog *) {}
CONST_STRPTR GetCatalogStr(const Catalog *, LONG, CONST_STRPTR defaultString) { return defaultString; }
