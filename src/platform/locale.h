// locale: message catalogs in the IFF FORM CTLG format.
//
// OpenCatalog looks for NAME in a folder named after the user's language
// (LANG, e.g. "de_DE.UTF-8" tries "de_DE" then "de"), under, in this order:
//   PROGDIR:catalogs/<language>/           (next to the program)
//   $XDG_DATA_HOME/farsight/catalogs/<language>/   (default ~/.local/share)
// With no catalog found (or LANG unset, "C" or "POSIX") it gives none, and
// every lookup yields its built-in text.
#pragma once

#include "exec_types.h"
#include "utility.h"

struct Locale;
struct Catalog;

Catalog *OpenCatalogA(Locale *locale, CONST_STRPTR name, const TagItem *tags);
void CloseCatalog(Catalog *catalog);  // safe with none
// The catalog's text for the ID, else the default.
CONST_STRPTR GetCatalogStr(const Catalog *catalog, LONG stringNum, CONST_STRPTR defaultString);
