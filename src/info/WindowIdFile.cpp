#include "info/WindowIdFile.h"

#include "system/SystemPath.h"

#include <cstdlib>
#include <string>

namespace dorovozez {
namespace {

// A window id has at most ten digits; the rest of a longer line is not read.
constexpr std::size_t lineMaxBytes = 99;

} // namespace

ValueFileRead WindowIdFile::read(const char* terminalPath, int& xid)
{
    std::string line;
    const ValueFileRead result = readValueLine(systemPath(terminalPath), line, lineMaxBytes);
    if (result == ValueFileRead::Line)
        xid = static_cast<int>(std::strtol(line.c_str(), nullptr, 10));
    return result;
}

} // namespace dorovozez
