/*
 * Empties the object-pool cache directory. It first collects the entries whose names do not begin
 * with a dot, and only then removes each one, so removal never disturbs the directory iteration.
 */
#include "terminal/ObjectPoolCache.h"

#include "system/SystemPath.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace dorovozez {

std::string objectPoolCacheDirectory() { return systemPath("/var/cache/vqel"); }

int clearObjectPoolCache()
{
    namespace fs = std::filesystem;
    const fs::path directory = objectPoolCacheDirectory();
    std::error_code error;
    std::vector<fs::path> entries;
    // increment(error) ends the loop at the first error instead of throwing.
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        // The shell's "*" leaves names that begin with a dot.
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] != '.')
            entries.push_back(it->path());
    }
    // A missing directory gives no entries and no failures; any other read error returns 1 and
    // removes nothing.
    if (error && error != std::errc::no_such_file_or_directory) {
        std::fprintf(stderr, "Cannot read %s: %s\n", directory.c_str(), error.message().c_str());
        return 1;
    }
    int failures = 0;
    for (const fs::path& entry : entries) {
        std::error_code removeError;
        // remove_all deletes a symlink itself, not its target.
        fs::remove_all(entry, removeError);
        if (removeError) {
            std::fprintf(
                stderr, "Cannot remove %s: %s\n", entry.c_str(), removeError.message().c_str());
            ++failures;
        }
    }
    return failures;
}

} // namespace dorovozez
