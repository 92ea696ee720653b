// The two lists the language widget works on, made from the locale
// catalogue, and the language now in force.
//
// `languages` has one entry per installed language, ordered by English name
// as the operator reads it; `locales` has one entry per language and country,
// in catalogue order, naming the locale to use for it. The lists are matched
// by language code, never by position. The records are plain C records from
// calloc so that they sit in GLib lists; langFree() releases them.
#pragma once

#include "regional/IsoNames.h"

#include <glib.h>

#include <string>

namespace dorovozez {

struct LangEntry {
    const IsoNameRow* language; // row of languageNames; null for a code not in it
    char* code; // the language code as installed (heap string)
};

struct LC2 {
    const IsoNameRow* language; // row of languageNames or null
    char* name; // locale name, e.g. "de_DE.utf8" (heap string)
    const IsoNameRow* country; // row of countryNames or null
};

struct T_LandEdit {
    GList* languages; // of LangEntry*
    GList* locales; // of LC2*
};

// A new record with both lists filled from "locale -a"; null when it cannot
// be allocated. When the installed locales cannot be read the lists are
// empty.
T_LandEdit* langNew();

// Frees the record, its lists and every item. Null is allowed.
void langFree(T_LandEdit* edit);

// Fills the two lists from the installed locales; false when they could not
// be read (the lists are then left empty).
bool langGetSupported(GList** languages, GList** locales);

// The name shown for an entry: its English name, or the bare code for a
// language missing from languageNames.
const char* langEntryName(const LangEntry* entry);

// The language code of a locale entry: the language part of its name.
std::string langLocaleCode(const LC2* locale);

// The language of the locale in force ("LANG" from "locale", else from
// "/etc/default/locale"). An empty `language` becomes "en" first, which is
// also the result for an empty LANG value. False when "locale" cannot be run
// or LANG is set nowhere; `language` then keeps its value.
bool langGetCurrent(std::string& language);

// The position of the current language in `languages`; 0 and false when it
// is not there. `locales` is not consulted.
bool langGetCurrentIndex(GList* languages, GList* locales, int* index);

// Traces both lists when tracing is on.
void LangPrintListStats(const T_LandEdit* edit);

// Debug tracing of the list functions, off by default; the language widget
// follows the toolkit's debug option.
void langSetTrace(bool on);
bool langTraceEnabled();

} // namespace dorovozez
