#include "info/WindowIdFile.h"

#include "system/SystemPath.h"

#include <cstdio>
#include <cstdlib>

namespace dorovozez {

WindowIdFile::Result WindowIdFile::read(const char* terminalPath, int& xid)
{
    std::FILE* file = std::fopen(systemPath(terminalPath).c_str(), "r");
    if (file == nullptr)
        return Result::CannotOpen;
    char line[100];
    const bool gotLine = std::fgets(line, sizeof line, file) != nullptr;
    if (gotLine)
        xid = static_cast<int>(std::strtol(line, nullptr, 10));
    std::fclose(file);
    return gotLine ? Result::Read : Result::Empty;
}

} // namespace dorovozez
