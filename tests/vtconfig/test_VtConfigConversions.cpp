// Turning the settings' value texts into the integer codes the pages use,
// and the codes back into texts.
#include "vtconfig/VtConfig.h"

#include "StoreSandbox.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vtconfig_test {
namespace {

struct TextCase {
    const char* text;
    int code;
    bool reported; // the "cannot convert" message is printed
};

// Lets gtest print a case as its quoted text in failure messages.
std::ostream& operator<<(std::ostream& stream, const TextCase& c)
{
    return stream << '"' << c.text << '"';
}

class StringToInt : public testing::TestWithParam<TextCase> { };

TEST_P(StringToInt, GivesCodeOrNumber)
{
    const TextCase& c = GetParam();
    // stringToInt removes trailing line ends from the text it is given, so a copy is passed and
    // compared afterwards.
    std::string text = c.text;
    int code = -1;
    const Output output = captureOutput([&] { code = VTCONF::VtConfig::stringToInt(text); });
    EXPECT_EQ(code, c.code);
    std::string trimmed = c.text;
    // Only trailing CR and LF are stripped, so "Imperial " keeps its space and must fail, while
    // "Imperial\r\n" becomes "Imperial" and gives 1.
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r'))
        trimmed.pop_back();
    EXPECT_EQ(text, trimmed) << "line ends are removed from the caller's text";
    // The message names the trimmed text, which for "\r\n" is empty.
    EXPECT_EQ(output.err,
        c.reported ? "cannot convert string: " + trimmed + " to int, using 0 as dedault\n" : "");
    EXPECT_EQ(output.out, "");
}

// Besides the known texts, a leading number is taken ("13abc" gives 13). Lowercase "metric", an
// empty text and a number too large for int give 0 and print the message.
INSTANTIATE_TEST_SUITE_P(Texts, StringToInt,
    testing::Values(TextCase { "Metric", 0, false }, TextCase { "Imperial", 1, false },
        TextCase { "US", 2, false }, TextCase { "Imperial\r\n", 1, false },
        TextCase { "US\n\n", 2, false }, TextCase { ",", 0, false }, TextCase { ".", 1, false },
        // Known texts win over numbers.
        TextCase { "24", 0, false }, TextCase { "12", 1, false }, TextCase { "DDMMYYYY", 0, false },
        TextCase { "DDYYYYMM", 1, false }, TextCase { "MMYYYYDD", 2, false },
        TextCase { "MMDDYYYY", 3, false }, TextCase { "YYYYMMDD", 4, false },
        TextCase { "YYYYDDMM", 5, false }, TextCase { "Disabled", 0, false },
        TextCase { "Enabled", 1, false }, TextCase { "Learning", 2, false },
        TextCase { "7", 7, false }, TextCase { "38\n", 38, false }, TextCase { "-3", -3, false },
        TextCase { "13abc", 13, false }, TextCase { "metric", 0, true },
        TextCase { "abc", 0, true }, TextCase { "", 0, true }, TextCase { "\r\n", 0, true },
        TextCase { "99999999999", 0, true }, TextCase { "Imperial ", 0, true }),
    [](const testing::TestParamInfo<TextCase>& info) {
        // gtest names may hold only letters, digits and underscores, so line ends and punctuation
        // are spelled out: "Imperial\r\n" becomes ImperialCRLF and "-3" becomes Minus3.
        std::string name;
        for (const char* c = info.param.text; *c != '\0'; ++c) {
            switch (*c) {
            case '\r':
                name += "CR";
                break;
            case '\n':
                name += "LF";
                break;
            case ',':
                name += "Comma";
                break;
            case '.':
                name += "Dot";
                break;
            case '-':
                name += "Minus";
                break;
            case ' ':
                name += "Space";
                break;
            default:
                name += *c;
            }
        }
        // The empty text would give an empty name, which gtest rejects, so it is named Empty.
        return name.empty() ? std::string("Empty") : name;
    });

TEST(StringToInt, AcceptsTemporaries)
{
    // Both a temporary std::string and a literal must compile and convert, with the line end
    // stripped from the temporary.
    EXPECT_EQ(VTCONF::VtConfig::stringToInt(std::string("Imperial\n")), 1);
    EXPECT_EQ(VTCONF::VtConfig::stringToInt("YYYYDDMM"), 5);
}

TEST(CodeToText, EveryCodeRoundTrips)
{
    // Codes 0 to 2 cover Metric, Imperial and US. The text made from each code must convert back
    // to that same code.
    for (int code = 0; code < 3; ++code)
        EXPECT_EQ(VTCONF::VtConfig::stringToInt(VTCONF::VtConfig::unitString(code)), code);
    for (int code = 0; code < VTCONF::dateFormatCount; ++code)
        EXPECT_EQ(VTCONF::VtConfig::stringToInt(VTCONF::VtConfig::dateFormatString(code)), code);
    for (int code = 0; code < 2; ++code) {
        EXPECT_EQ(VTCONF::VtConfig::stringToInt(VTCONF::VtConfig::timeFormatString(code)), code);
        EXPECT_EQ(VTCONF::VtConfig::stringToInt(VTCONF::VtConfig::decPointString(code)), code);
    }
}

TEST(CodeToText, UnknownCodesGiveTheFallbackText)
{
    // -1, 3 and 99 all lie outside the unit, time-format and decimal-point ranges.
    for (int code : { -1, 3, 99 }) {
        SCOPED_TRACE(code);
        EXPECT_EQ(VTCONF::VtConfig::unitString(code), "Metric");
        EXPECT_EQ(VTCONF::VtConfig::timeFormatString(code), "24");
        EXPECT_EQ(VTCONF::VtConfig::decPointString(code), ".");
    }
    // 6 is one past YYYYDDMM, the highest date code in the cases above, so 6 and -1 both give the
    // first format's text.
    EXPECT_EQ(VTCONF::VtConfig::dateFormatString(6), "DDMMYYYY");
    EXPECT_EQ(VTCONF::VtConfig::dateFormatString(-1), "DDMMYYYY");
}

} // namespace
} // namespace vtconfig_test
