#include "info/WindowIdFile.h"

#include "system/SystemPath.h"

#include <cstdlib>
#include <string>

namespace dorovozez {
namespace {

// A window id has at most ten digits; the rest of a longer line is not read.
constexpr std::size_t lineMaxBytes = 99;

// X resource ids have 29 bits. Anything outside them names no window, and
// reads as 0 alike on a 32-bit and a 64-bit build (a long holds more on the
// latter, and the cast to int wrapped there).
constexpr long long largestXid = 0x1FFFFFFF;

} // namespace

ValueFileRead WindowIdFile::read(const char* terminalPath, int& xid)
{
    std::string line;
    const ValueFileRead result = readValueLine(systemPath(terminalPath), line, lineMaxBytes);
    if (result != ValueFileRead::Line)
        return result;
    const long long number = std::strtoll(line.c_str(), nullptr, 10);
    xid = number >= 1 && number <= largestXid ? static_cast<int>(number) : 0;
    return result;
}

} // namespace dorovozez
