// Where the licence viewer's text comes from and how its files are read:
// the three notice files of the product, the directories whose
// subdirectories each hold one package's licence, the licence file names
// tried in a package directory, and line-by-line reading that never waits
// on a file. Paths here are terminal paths; callers map them through
// systemPath(). No GUI.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace dorovozez {

extern const char* const copyrightNoticePart1; // before the packages
extern const char* const copyrightDocDirectory; // one subdirectory per package
extern const char* const copyrightNoticePart2;
extern const char* const commonLicencesDirectory;
extern const char* const copyrightNoticePart3; // at the very end

// The licence file names tried in a package directory, first match wins.
extern const char* const licenceFileNames[];
extern const std::size_t licenceFileNameCount;

// The path of the first licence file name that exists in packageDir
// (symbolic links followed: a dangling one does not count). When none
// exists, the path of the last name all the same.
std::string licenceFileIn(const std::string& packageDir);

// Calls onLine for every line of the file, newline included (the last line
// may lack it), however long the line is. Only regular files are read: a
// FIFO, a device or a directory gives nothing instead of blocking the
// caller or reading without end. Returns false when nothing could be read.
bool forEachLine(const std::string& path,
    const std::function<void(const char* line, std::size_t length)>& onLine);

} // namespace dorovozez
