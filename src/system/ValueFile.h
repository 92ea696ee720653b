// The terminal's small value files: one decimal number or a flag ("0", "1")
// as text, kept by this program (brightness, volumes, CAN termination, start
// options) or by another (the tractor's lighting flag, window ids, the
// software version, the system locale's first line).
//
// Files that other programs own may be anything: a FIFO or a device put in
// place of a value file would stop the GUI thread in open() or read(). Every
// file is therefore opened without blocking and used only when it is a
// regular file (sysfs attributes are); anything else counts as a file that
// cannot be opened, for reading and for writing alike.
//
// Reading looks at the first line only, and only as far as its meaning goes.
// Writing truncates the file, writes the text in full, checks the write
// (sysfs reports a rejected value there) and then flushes the file systems,
// since the terminal may lose power at any moment and the next boot must see
// what the operator chose. Paths are the caller's, already mapped for this
// system; messages are the caller's too. No GUI here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace dorovozez {

enum class ValueFileRead {
    Unopened, // the file could not be opened
    Empty, // opened, but no line in it
    Line, // the first line is in `line`
};

// Opens `path` with `flags` (O_RDONLY, or O_WRONLY with O_CREAT and O_TRUNC;
// O_NONBLOCK and O_CLOEXEC are added) and returns the descriptor when it is a
// regular file; otherwise -1 (errno EINVAL when something else is there).
int openRegularFile(const std::string& path, int flags);

// The bytes of the first line as they are, its line end included, at most
// maxBytes of them.
ValueFileRead readFirstLineBytes(const std::string& path, std::string& bytes, std::size_t maxBytes);

// The whole file, at most maxBytes of it; false when it cannot be opened or
// is no regular file.
bool readSmallFile(const std::string& path, std::string& text, std::size_t maxBytes);

// Reads the first line without its line end, at most maxBytes of it.
ValueFileRead readValueLine(const std::string& path, std::string& line, std::size_t maxBytes = 500);

// The decimal number at the start of the first line; nullopt when the file
// cannot be opened, and the previous value (`fallback`) when it has no line.
// Text that is no number counts as 0; numbers beyond int are clamped.
std::optional<int> readValueNumber(const std::string& path, int fallback);

enum class ValueFileWrite {
    Unopened, // the file could not be opened for writing
    Failed, // opened, but the text was not written in full
    Written,
};

enum class FlushAfterWrite { Yes, No };

// Replaces the file's content by text, then flushes the file systems unless
// told not to (a caller writing several files flushes once after the last).
ValueFileWrite writeValueFile(
    const std::string& path, const std::string& text, FlushAfterWrite flush = FlushAfterWrite::Yes);

} // namespace dorovozez
