/*
 * Turns argv into CommandLineOptions. Each argument is matched against optionTable, and a value
 * option consumes the following argument as its number. The first unmatched argument stops
 * parsing. usageText builds the matching error message from usageOrder.
 */
#include "app/CommandLine.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace dorovozez {
namespace {

// One option: the text searched for inside an argument, whether it consumes the next argument, and
// the setter it runs.
struct OptionRow {
    const char* text;
    bool takesValue;
    void (*apply)(CommandLineOptions&, int value);
};

// Table order is matching order.
const OptionRow optionTable[] = {
    { "--copyright-enabled", false, [](CommandLineOptions& o, int) { o.copyrightEnabled = 1; } },
    { "--copyright-size", true, [](CommandLineOptions& o, int v) { o.copyrightSize = v; } },
    { "--debug-qeltoolkitlib", true, [](CommandLineOptions& o, int v) { o.toolkitDebug = v; } },
    { "--new-unitscreen", true, [](CommandLineOptions& o, int v) { o.newUnitScreen = v; } },
    { "--enable-ipaddress", true, [](CommandLineOptions& o, int v) { o.ipAddressShown = v; } },
    { "--enable-versioninfo", true, [](CommandLineOptions& o, int v) { o.versionInfoShown = v; } },
    { "--brand-larmo", false, [](CommandLineOptions& o, int) { o.brand = Brand::Larmo; } },
    { "--brand-pendra", false, [](CommandLineOptions& o, int) { o.brand = Brand::Pendra; } },
    { "--brand-tovi", false, [](CommandLineOptions& o, int) { o.brand = Brand::Tovi; } },
    { "--enable-systeminfo", false, [](CommandLineOptions& o, int) { o.systemInfoEnabled = 1; } },
};

// The usage text lists the options in this order, which is not table order.
const char* const usageOrder[] = { "--copyright-enabled", "--copyright-size", "--new-unitscreen",
    "--debug-qeltoolkitlib", "--enable-ipaddress", "--enable-versioninfo", "--brand-larmo",
    "--brand-pendra", "--brand-tovi", "--enable-systeminfo" };

// Leading decimal number of the text, 0 when there is none; out-of-range
// numbers saturate instead of wrapping.
int decimalValue(const char* text)
{
    // strtol already saturates at LONG_MAX or LONG_MIN, and the clamps bring that into int range:
    // "99999999999" gives INT_MAX with a 64-bit long, "12px" gives 12 and "abc" gives 0.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

CommandLineResult parseCommandLine(int argc, const char* const* argv)
{
    CommandLineResult result;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const OptionRow* matched = nullptr;
        for (const OptionRow& row : optionTable) {
            if (std::strstr(arg, row.text) == nullptr)
                continue;
            if (row.takesValue && i + 1 >= argc)
                continue; // a value option without its value matches nothing
            matched = &row;
            break;
        }
        // Options applied before the bad argument stay in result.options, but valid is false.
        if (matched == nullptr) {
            result.valid = false;
            result.invalidArgument = arg;
            return result;
        }
        int value = 0;
        if (matched->takesValue)
            value = decimalValue(argv[++i]);
        // Rows only assign, so a repeated option keeps its last value; "--brand-pendra
        // --brand-tovi" leaves Brand::Tovi.
        matched->apply(result.options, value);
    }
    return result;
}

std::string usageText(const std::string& invalidArgument)
{
    std::string text = "Invalid parameter: " + invalidArgument + "\nUsage:\n";
    for (const char* option : usageOrder)
        text += std::string(option) + "\n";
    return text;
}

} // namespace dorovozez
