// The small value files of the terminal's option widgets: one number or
// flag as text ("0", "1"), read from the first line and written whole.
//
// Writing truncates the file, writes the text and flushes the file systems
// before returning, since the terminal may lose power at any moment and the
// next boot must see what the operator chose. Paths are the caller's,
// already mapped for this system. No GUI here.
#pragma once

#include <optional>
#include <string>

namespace dorovozez {

enum class ValueFileRead {
    Unopened, // the file could not be opened
    Empty, // opened, but no line in it
    Line, // the first line is in `line`
};

// Reads the first line without its line end, at most maxBytes of it.
ValueFileRead readValueLine(const std::string& path, std::string& line, std::size_t maxBytes = 500);

// The decimal number at the start of the first line; nullopt when the file
// cannot be opened, and the previous value (`fallback`) when it has no line.
// Text that is no number counts as 0.
std::optional<int> readValueNumber(const std::string& path, int fallback);

// Replaces the file's content by text, then flushes the file systems.
// False when the file could not be opened or written.
bool writeValueFile(const std::string& path, const std::string& text);

} // namespace dorovozez
