// The country and language code tables of the language list.
//
// Two constant tables of (code, English name) rows, each closed by a row of
// two null pointers and searched from the top. The language names are what
// the operator reads in the language list; the country names are kept for
// the locale entries and are not shown. The codes are those of the older
// ISO 3166-1 and ISO 639-1 editions the terminal's locales were named after
// (AN, YU, ZR; in, iw, ji), so the tables are not regenerated from a newer
// standard.
#pragma once

#include <string>

namespace dorovozez {

struct IsoNameRow {
    const char* code;
    const char* name;
};

extern const IsoNameRow countryNames[];
extern const IsoNameRow languageNames[];

// The first row of `table` whose code equals `code` exactly; null when none.
const IsoNameRow* findIsoRow(const IsoNameRow* table, const std::string& code);

} // namespace dorovozez
