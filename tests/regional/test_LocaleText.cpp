/*
 * Checks the free locale-text helpers directly, with no widgets. A table-driven suite feeds locale
 * names to parseLocaleName and compares the three parts it returns. Two plain tests pin down which
 * characters trimWhitespace removes and that equalsNoCase compares case-insensitively but still
 * requires equal length.
 */
#include "regional/LocaleText.h"

#include <gtest/gtest.h>

#include <ostream>

using dorovozez::equalsNoCase;
using dorovozez::parseLocaleName;
using dorovozez::trimWhitespace;

namespace {

// One row of the table: the input name and the language, country and codeset parseLocaleName must
// return for it.
struct NameCase {
    const char* name;
    const char* language;
    const char* country;
    const char* codeset;
};

// Gives each parameter a readable name in failure messages: the input string in quotes.
std::ostream& operator<<(std::ostream& out, const NameCase& c)
{
    return out << '"' << c.name << '"';
}

class ParseLocaleName : public testing::TestWithParam<NameCase> { };

TEST_P(ParseLocaleName, SplitsIntoLanguageCountryAndCodeset)
{
    const NameCase& c = GetParam();
    // Every output starts as "old", so each expectation also proves the field was overwritten,
    // including when it must become empty.
    std::string language = "old", country = "old", codeset = "old";
    EXPECT_TRUE(parseLocaleName(c.name, language, country, codeset));
    EXPECT_EQ(language, c.language);
    EXPECT_EQ(country, c.country);
    EXPECT_EQ(codeset, c.codeset);
}

// Only the first '_' and the first '.' split the name, as "x_y_z.q.r" shows, and blanks around
// each part are trimmed; an empty or whitespace-only name still returns true with three empty
// parts.
INSTANTIATE_TEST_SUITE_P(Names, ParseLocaleName,
    testing::Values(NameCase { "de_DE.utf8", "de", "DE", "utf8" },
        NameCase { "de_DE", "de", "DE", "" },
        // Without a country the codeset lands in the country field.
        NameCase { "eo.utf8", "eo", "utf8", "" }, NameCase { "eo", "eo", "", "" },
        // A modifier is not a separator: it stays with the last part.
        NameCase { "sr_RS.utf8@latin", "sr", "RS", "utf8@latin" },
        NameCase { "de_DE@euro", "de", "DE@euro", "" },
        NameCase { "ast_ES.utf8", "ast", "ES", "utf8" },
        NameCase { " \t en_GB.utf8\r\n", "en", "GB", "utf8" },
        NameCase { "en _ GB . utf8", "en", "GB", "utf8" },
        NameCase { "x_y_z.q.r", "x", "y_z", "q.r" }, NameCase { "C.UTF-8", "C", "UTF-8", "" },
        NameCase { "\f\v", "", "", "" }, NameCase { "", "", "", "" }));

TEST(TrimWhitespace, RemovesTheSixWhitespaceCharactersFromBothEndsOnly)
{
    // The six are space, '\n', '\r', '\t', '\f' and '\v'; inner blanks such as the one in "a b"
    // stay.
    EXPECT_EQ(trimWhitespace(" \n\r\t\f\va b\f\v\t\r\n "), "a b");
    EXPECT_EQ(trimWhitespace(" \n\r\t\f\v"), "");
    EXPECT_EQ(trimWhitespace("x"), "x");
    // Other control characters are content.
    EXPECT_EQ(trimWhitespace("\x01x\x1f"), "\x01x\x1f");
}

TEST(EqualsNoCase, IgnoresCaseButNotLength)
{
    EXPECT_TRUE(equalsNoCase("posix", "POSIX"));
    EXPECT_TRUE(equalsNoCase("c", "C"));
    EXPECT_TRUE(equalsNoCase("", ""));
    // A matching prefix is not enough: "C" differs from "C.UTF-8" because the lengths differ.
    EXPECT_FALSE(equalsNoCase("C", "C.UTF-8"));
    EXPECT_FALSE(equalsNoCase("POSIX", "POSIY"));
    EXPECT_FALSE(equalsNoCase("C", ""));
}

} // namespace
