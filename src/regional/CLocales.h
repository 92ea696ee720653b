// The catalogue of installed locales, grouped by language, country and
// codeset.
//
// Built from the system's "locale -a" each time the language list is made;
// nothing is kept between runs. After load() every language, every country
// of a language and every codeset of a country appears once, each level in
// ascending byte order. "C" and "POSIX" are not languages and are left out.
#pragma once

#include <string>
#include <vector>

namespace dorovozez {

class CLocales {
public:
    // A list that holds each string once, in the order first added.
    class CUniqueStrings : public std::vector<std::string> {
    public:
        virtual ~CUniqueStrings() = default;
        // Appends `text` unless it is already there.
        void add(const std::string& text);
        bool contains(const std::string& text) const;
    };

    class CLocaleCountry {
    public:
        CLocaleCountry() = default;
        CLocaleCountry(const std::string& country, const std::string& codeset);
        virtual ~CLocaleCountry() = default;

        std::string country; // may be empty ("eo")
        CUniqueStrings encodings; // may hold an empty codeset ("de_DE")
    };

    class CLocaleLanguageCountries {
    public:
        CLocaleLanguageCountries() = default;
        CLocaleLanguageCountries(
            const std::string& language, const std::string& country, const std::string& codeset);
        virtual ~CLocaleLanguageCountries() = default;

        std::string language;
        std::vector<CLocaleCountry> countries;
    };

    virtual ~CLocales() = default;

    // Fills the catalogue from "locale -a". False, with the catalogue left
    // empty, when the command cannot be run.
    bool load();

    // Adds one line of "locale -a" output. Lines naming C or POSIX, and
    // lines without a language part, are skipped. load() sorts once at the
    // end.
    void addLocaleName(const std::string& line);
    void sort();

    std::vector<CLocaleLanguageCountries> languages;
};

} // namespace dorovozez
