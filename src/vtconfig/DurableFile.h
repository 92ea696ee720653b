// Writing files so that they survive a power cut.
//
// The terminal loses power whenever the tractor is switched off. A file is
// only renamed into place, or relied on as a copy, after its bytes are on the
// disk, and a directory is flushed after names in it changed, so that after
// a cut the old or the new complete file is there, never a torn one.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace VTCONF {

// Creates or truncates `path`, lets `fill` write the contents and flushes the
// file to the disk. False when anything failed (`fill` returning false, a
// short write, a full disk, a failed flush); errno then tells why.
bool writeFileDurably(const std::string& path, const std::function<bool(std::FILE*)>& fill);

// Copies `from` byte for byte into a new file `to`, flushed to the disk;
// false when `from` is no regular file (opened without blocking).
bool copyFileDurably(const std::string& from, const std::string& to);

// Flushes the directory holding `path`, which makes renames, deletions and
// new names in it durable.
bool syncParentDirectory(const std::string& path);

// Creates the directories above `path` that do not exist yet.
bool makeParentDirectories(const std::string& path);

} // namespace VTCONF
